#pragma once
// Context help of the main window: What's This? texts on the panes, bars
// and status-bar panes, the What's This? command (Shift+F1), F1 for the
// manual's contents, and the handler through which every dialog's F1 and
// Help button open their topics.

class CMainFrame;
class CMessageSink;

void InstallFrameContextHelp(CMainFrame& frame, CMessageSink& sink);
