#include "program/ProgramContext.h"
#include "mainwindow/fSplash.h"
#include "mainwindow/Startup.h"
#include "platform/Folders.h"
#include "platform/ProcessSetup.h"
#include "platform/SessionEnd.h"
#include "program/ProgramStart.h"
#include "toolwindows/ToolWindows.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    tq::platform::setUpProcess();
    // The launcher is started now, while the program is small: every
    // picture is decoded in a process the launcher forks from itself.
    tq::startProgram(argc, argv);
    QApplication app(argc, argv);
    // The desktop entry's name (the build's TQ_APP_ID): a Wayland session
    // shows the program's windows under that entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TQ_APP_ID));
    tq::programContext();
    // The private temporary folder is made once, before anything needs it.
    tq::platform::tempFolder();
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();

    tq::StartOptions options;
    // Where the program keeps its files, found once for the whole run.
    options.folders = tq::platform::programFolders();
    tq::platform::setProgramFolders(options.folders);
    options.runtimeFolder = runtime.toStdString();
    // The tool windows the start-up loads, places and shows.
    tq::registerBuiltToolWindows();
    tq::mStart shell(options);
    // The session's end (logout, kill) ends the program as Exit does; a
    // signal that comes once the program is ending is taken by that exit.
    const tq::platform::SessionEndWatch sessionEnd([&shell] { shell.EndSession(); },
                                                   tq::platform::AfterTheWatch::TakenByTheExit);

    // The splash comes first; its timer runs the start-up.
    tq::fSplash splash;
    splash.onStart = [&shell, &splash] { shell.StartApplication(&splash); };
    splash.Form_Load();
    return app.exec();
}
