#pragma once
// The class of the frame's right pane.

#include "browser/DataPanePlaceholder.h"

using CDataPane = CDataPanePlaceholder;
