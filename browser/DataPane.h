#pragma once
// The class of the frame's right pane.

#include "browser/MyHexEditView.h"

using CDataPane = CMyHexEditView;
