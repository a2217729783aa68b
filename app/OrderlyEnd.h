#pragma once

#include <functional>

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

// What still has to reach the disk after the window's end (the shift
// record's last batch), done at each of the ends above, exit() included;
// it may wait for the disk. Empty: nothing.
void SetOrderlyEndFinish(std::function<void()> finish);

// Registers the end at exit() once more. exit() runs its handlers in the
// reverse order of their registration, and a library first used after
// ConnectOrderlyEnd (Qt SQL, loaded with the shift record) registers its own
// clean-up then: without this, that clean-up would run before the end that
// still needs the library.
void RenewOrderlyEndAtExit();
