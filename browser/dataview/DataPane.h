#pragma once
// The class of the frame's right pane.

#include "browser/dataview/MyHexEditView.h"

using CDataPane = CMyHexEditView;
