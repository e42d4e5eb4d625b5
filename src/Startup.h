#pragma once

#include <QString>

class TForm1;

// The whole life of the program: start-up, the event loop, shut-down.
// The command line is ignored, whatever it holds. Returns the exit code.
int RunZalmer(int argc, char **argv);

// Start-up's window steps: creates the main window and runs its creation
// handler (an error there is shown in the error box and start-up goes on),
// then shows it centred on the desktop.
TForm1 *CreateMainWindow(const QString &tileResource = QStringLiteral("ZALMER"));

// Names the application and loads the program's artwork and Qt's Russian
// texts (every message box, even one before the first frame, has Russian
// buttons); the window icon follows the first frame. The tests call it too.
void PrepareApplication();
