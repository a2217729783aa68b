#pragma once

class TFormMain;

// Ties every way the program can be ended from outside to the main window's
// orderly end (a run stopped with its line, settings and count saved):
// - SIGTERM, SIGINT and SIGHUP, read from the event loop; the program then
//   quits, closing any dialog that is open;
// - the session's end: Qt's quit at a logout (WM_ENDSESSION on Windows), and
//   its request to save before (that one only saves, since the logout may
//   still be cancelled);
// - the display going away: Qt ends the process with exit(), which still
//   runs the handlers registered with atexit.
// The window must stay alive until DisconnectOrderlyEnd is called.
void ConnectOrderlyEnd(TFormMain& form);
void DisconnectOrderlyEnd();
