#pragma once
// Context help of the main window: What's This? texts on the panes, bars,
// status-bar panes, menu items and toolbar buttons, the What's This? command
// (Shift+F1), F1 for the manual's contents or, on a highlighted menu item,
// for that command's topic, and the handler through which every dialog's F1
// and Help button open their topics.

class CMainFrame;
class CMessageSink;

void InstallFrameContextHelp(CMainFrame& frame, CMessageSink& sink);
