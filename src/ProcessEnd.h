#pragma once

struct xcb_connection_t;

// The end of the process when a library ends it. Xlib and Qt's X platform
// call exit(1) when the display's connection breaks, from the middle of
// whatever X call noticed it. Once armed, the program then says so in one
// line and ends with that code at once: the picture-preloading thread is
// joined first, and the static destructors of Qt and the libraries never
// run under Qt's own threads (they crash or abort when they do).
namespace ProcessEnd {

// Registers the exit handler; from now on an exit by a library is told.
void Arm();

// Exit handlers run last-registered first: registered again, the handler
// runs before the destructors of whatever exists by now.
void RunFirst();

// Qt's connection to the X server, once the application object exists.
// Qt warns just before it exits over a broken connection: a warning while
// that connection has an error registers the handler again, once.
void WatchXConnection(xcb_connection_t *connection);
void NoticeWarning();

// Qt's X platform now and then crashes inside its own set-up when the X
// server goes away meanwhile: what Qt said by then still reaches the
// terminal, with a line saying where it crashed, and the crash goes on.
void WatchSetUpCrashes(bool on);

// The program's own end: the handler stands aside. On Wayland under Qt
// 6.4 the process ends here, before Qt takes its platform down (Qt 6.4.2
// reads freed memory there, now and then fatally); there is nothing to
// save, and the compositor frees what the connection held.
int Return(int status);

} // namespace ProcessEnd
