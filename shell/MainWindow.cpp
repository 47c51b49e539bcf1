/*
 * Runs the main window: it wires the buttons, tray menu and timers to their handlers, loads the
 * three component libraries, decides at start which monitors stay enabled, and holds the exit
 * paths. FormCreate makes the folders, finishes an earlier program update, swaps in downloaded
 * library copies, adds the tray icon and then binds the libraries, so the replaced files are the
 * ones loaded. A library is kept only when it exports every name in its list, and its function
 * pointers are then bound by name. The first-run timer installs the exit handler and restores the
 * options once. ExitProgram, ExitProgramBySignal and FormClose all check Application::Terminated,
 * so the save happens once.
 */
#include "shell/MainWindow.h"

#include "help/HelpWindow.h"
#include "memory/MemWindow.h"
#include "platform/Application.h"
#include "platform/ErrorGuard.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/NotifyIcon.h"
#include "platform/Timer.h"
#include "taskmanager/TaskNotification.h"
#include "taskmanager/TaskResWindow.h"
#include "taskmanager/TaskWindow.h"
#include "temperature/TempWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <array>

// ExitProgram and ExitProgramBySignal expect it set; UnloadLibraries checks it for null.
TVelmoraMain* VelmoraMain = nullptr;

// LoadComplete resets a handle to nullptr on any missing export, and UnloadLibraries frees only
// the handles that are not null.
HMODULE MemoryLibraryHandle = nullptr;
HMODULE TaskLibraryHandle = nullptr;
HMODULE TemperatureLibraryHandle = nullptr;

// The same strings are tested for existence by BindLibraries, loaded, and looked for with ".new"
// appended by ApplyPendingUpdate.
const QString MemoryLibraryFile = QStringLiteral("Libraries/Quillon.so");
const QString TaskLibraryFile = QStringLiteral("Libraries/Brevant.so");
const QString TemperatureLibraryFile = QStringLiteral("Libraries/Sorrelin.so");

namespace {

// Each name here must resolve for LoadComplete to keep the library, and the list matches the Bind
// calls in LoadMemoryLibrary one for one, so a name added to one belongs in the other.
const char* const MemoryExports[] = {"FreePhysicalMemory", "AllPhysicalMemory", "UsedPhysicalMemory",
                                     "FreePageFile",       "AllPageFile",       "UsedPageFile",
                                     "FreeVirtualMemory",  "AllVirtualMemory",  "UsedVirtualMemory",
                                     "consumeNow",         "FreeMemory",        "SetDebugMode"};

const char* const TaskExports[] = {"EnumWindowsVisible", "EnumWindowsHidden",   "EnumWindowsAll",
                                   "HandleToName",       "HandleToID",          "HandleToClass",
                                   "ParentAppName",      "compareHWNDAndApps",  "taskInList",
                                   "getStatusString",    "HandleKill",          "HandleSuspend",
                                   "HandleResume",       "HandleSuspendParent", "HandleResumeParent",
                                   "HandleMemorySize",   "HandleResponding",    "GetWindowStatus",
                                   "HandleKillOf",       "HandleSuspendOf",     "HandleSuspendParentOf",
                                   "ProcessResume"};

const char* const TemperatureExports[] = {"GetCoreTempTemperature", "GetCoreTempAverageTemperature",
                                          "CoreTempStarted"};

// Loads a library that exports every listed name; callers call their entry points untested, so a
// library that lacks one counts as not loaded.
template <size_t N> bool LoadComplete(const QString& file, HMODULE& handle, const char* const (&names)[N])
{
    // The handle is written before the check, so a failed load leaves it nullptr.
    handle = LoadLibrary(file);
    if (handle == nullptr)
        return false;
    for (const char* name : names) {
        // The first missing name drops the whole library. A task library that lacks only
        // ProcessResume, the last of its 22 names, is freed like one that lacks all of them.
        if (GetProcAddress(handle, name) == nullptr) {
            FreeLibrary(handle);
            handle = nullptr;
            return false;
        }
    }
    return true;
}

// The file the bookkeeping of an earlier update names may go only when it is a program file beside
// the running one: the note may be stale (this program is the one it names when the new one failed
// to start, or when the update's exit failed) or not written by the update at all.
bool ReplacedProgram(const QString& path)
{
    // Canonical paths resolve links and "..", so the running program named by another route still
    // matches itself and is refused; a missing file already fails isFile.
    const QFileInfo file(path);
    const QFileInfo running(Application::ExeName());
    return !path.isEmpty() && file.isFile() && !file.isSymLink() &&
           file.canonicalPath() == running.canonicalPath() &&
           file.canonicalFilePath() != running.canonicalFilePath();
}

// The pointer type comes from the variable, so one template serves every entry point. LoadComplete
// has already found each name.
template <typename Function> void Bind(HMODULE handle, const char* name, Function& variable)
{
    variable = reinterpret_cast<Function>(GetProcAddress(handle, name));
}

} // namespace

bool LoadMemoryLibrary()
{
    // Binding runs only after every export was found, so a failed load leaves the memory entry
    // points as they were.
    if (!LoadComplete(MemoryLibraryFile, MemoryLibraryHandle, MemoryExports))
        return false;
    const HMODULE h = MemoryLibraryHandle;
    Bind(h, "FreePhysicalMemory", FreePhysicalMemory);
    Bind(h, "AllPhysicalMemory", AllPhysicalMemory);
    Bind(h, "UsedPhysicalMemory", UsedPhysicalMemory);
    Bind(h, "FreePageFile", FreePageFile);
    Bind(h, "AllPageFile", AllPageFile);
    Bind(h, "UsedPageFile", UsedPageFile);
    Bind(h, "FreeVirtualMemory", FreeVirtualMemory);
    Bind(h, "AllVirtualMemory", AllVirtualMemory);
    Bind(h, "UsedVirtualMemory", UsedVirtualMemory);
    Bind(h, "consumeNow", consumeNow);
    Bind(h, "FreeMemory", FreeMemory);
    Bind(h, "SetDebugMode", SetDebugMode);
    return true;
}

bool LoadTaskLibrary()
{
    // As for memory, with the 22 task entry points.
    if (!LoadComplete(TaskLibraryFile, TaskLibraryHandle, TaskExports))
        return false;
    const HMODULE h = TaskLibraryHandle;
    Bind(h, "EnumWindowsVisible", EnumWindowsVisible);
    Bind(h, "EnumWindowsHidden", EnumWindowsHidden);
    Bind(h, "EnumWindowsAll", EnumWindowsAll);
    Bind(h, "HandleToName", HandleToName);
    Bind(h, "HandleToID", HandleToID);
    Bind(h, "HandleToClass", HandleToClass);
    Bind(h, "ParentAppName", ParentAppName);
    Bind(h, "compareHWNDAndApps", compareHWNDAndApps);
    Bind(h, "taskInList", taskInList);
    Bind(h, "getStatusString", getStatusString);
    Bind(h, "HandleKill", HandleKill);
    Bind(h, "HandleSuspend", HandleSuspend);
    Bind(h, "HandleResume", HandleResume);
    Bind(h, "HandleSuspendParent", HandleSuspendParent);
    Bind(h, "HandleResumeParent", HandleResumeParent);
    Bind(h, "HandleMemorySize", HandleMemorySize);
    Bind(h, "HandleResponding", HandleResponding);
    Bind(h, "GetWindowStatus", GetWindowStatus);
    Bind(h, "HandleKillOf", HandleKillOf);
    Bind(h, "HandleSuspendOf", HandleSuspendOf);
    Bind(h, "HandleSuspendParentOf", HandleSuspendParentOf);
    Bind(h, "ProcessResume", ProcessResume);
    return true;
}

bool LoadTemperatureLibrary()
{
    if (!LoadComplete(TemperatureLibraryFile, TemperatureLibraryHandle, TemperatureExports))
        return false;
    const HMODULE h = TemperatureLibraryHandle;
    Bind(h, "GetCoreTempTemperature", GetCoreTempTemperature);
    Bind(h, "GetCoreTempAverageTemperature", GetCoreTempAverageTemperature);
    Bind(h, "CoreTempStarted", CoreTempStarted);
    return true;
}

void ApplyPendingUpdate(const QString& path)
{
    const QString newPath = path + QStringLiteral(".new");
    // The old file is removed first, and then the copy takes its name. Neither result is checked:
    // if the move fails after the delete, BindLibraries finds no file this start, and the next
    // start, still seeing the ".new" copy, repeats the swap.
    if (FileExists(newPath)) {
        DeleteFile(path);
        MoveFile(newPath, path);
    }
}

void UnloadLibraries()
{
    // A tick must never reach a library that is gone, also not one that waits in a nested loop.
    if (VelmoraMain != nullptr) {
        // The null check lets unloading run when no main window exists.
        VelmoraMain->MemoryTimer->SetEnabled(false);
        VelmoraMain->TaskTimer->SetEnabled(false);
        VelmoraMain->TemperatureTimer->SetEnabled(false);
    }
    // Each task monitor samples through the task library on a timer of its own.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // qobject_cast picks out only the task monitor windows among all top-level widgets.
        if (auto* monitor = qobject_cast<TVelmoraTaskResource*>(window))
            monitor->GraphTimer->SetEnabled(false);
    }
    // A notice open at the end must not leave its task stopped for good.
    EndNoticeSuspension();
    // A null handle means a library that was never loaded or was dropped by LoadComplete, so it is
    // skipped.
    for (HMODULE handle : {MemoryLibraryHandle, TaskLibraryHandle, TemperatureLibraryHandle}) {
        if (handle != nullptr)
            FreeLibrary(handle);
    }
}

void ExitProgram()
{
    // Saved already: a wait that still handles events must not save and unload a second time.
    if (Application::Terminated())
        return;
    // If SaveOptions fails, its error leaves this function before the icon is removed or Terminate
    // runs.
    SaveOptions();
    VelmoraMain->NotifyIcon()->Delete();
    Application::Terminate();
}

void ExitProgramBySignal()
{
    if (Application::Terminated())
        return;
    // While this lives, each box shown during the save goes to standard error with its safe
    // answer, so no step waits on a user; it ends on return.
    const BoxesOnStandardError unanswered;
    // Done before the save, so the held task runs again even when a later step fails.
    EndNoticeSuspension();
    // Before the first-run step has read the settings a save would put design values over them.
    const bool saved = ExitProgramHandler == nullptr || SaveWhatCanBeSaved();
    VelmoraMain->NotifyIcon()->Delete();
    // Status 0 when everything was written or nothing needed writing, and 1 when
    // SaveWhatCanBeSaved reported a failure.
    Application::Terminate(saved ? 0 : 1);
}

TVelmoraMain::TVelmoraMain(QWidget* parent)
    : TForm(parent)
{
    // BuildForm must create the widgets, actions and timers before this point, as every connection
    // below dereferences them.
    BuildForm();
    TrayIconData = new TNotifyIcon(this);
    // menu->exec runs its own event loop, so the default blocks until the menu closes.
    PopupMenu = [](QMenu* menu, QPoint position) { menu->exec(position); };

    GuardedConnect(MemoryButton, &QPushButton::clicked, this, [this] { MemoryButtonClick(MemoryButton); });
    GuardedConnect(TaskButton, &QPushButton::clicked, this, [this] { TaskButtonClick(TaskButton); });
    GuardedConnect(TemperatureButton, &QPushButton::clicked, this,
                   [this] { TemperatureButtonClick(TemperatureButton); });
    GuardedConnect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(HelpButton); });
    GuardedConnect(ToTrayButton, &QPushButton::clicked, this, [this] { ToTrayButtonClick(ToTrayButton); });
    GuardedConnect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(ExitButton); });
    GuardedConnect(TrayShow, &QAction::triggered, this, [this] { TrayShowClick(TrayShow); });
    GuardedConnect(TrayTaskWin, &QAction::triggered, this, [this] { TrayTaskWinClick(TrayTaskWin); });
    GuardedConnect(TrayMemWin, &QAction::triggered, this, [this] { TrayMemWinClick(TrayMemWin); });
    GuardedConnect(TrayTempWin, &QAction::triggered, this, [this] { TrayTempWinClick(TrayTempWin); });
    GuardedConnect(TrayHideAllWin, &QAction::triggered, this,
                   [this] { TrayHideAllWinClick(TrayHideAllWin); });
    GuardedConnect(TrayExit, &QAction::triggered, this, [this] { TrayExitClick(TrayExit); });
    // The icon passes its mouse events as a code, which TrayIconMessage turns into showing the
    // window or the menu.
    TrayIconData->OnMessage = [this](int lparam) { TrayIconMessage(lparam); };

    // BindLibraries later switches each monitor timer on or off by whether its library loaded.
    MemoryTimer->OnTimer = [this] { MemoryTimerTimer(MemoryTimer); };
    TaskTimer->OnTimer = [this] { TaskTimerTimer(TaskTimer); };
    TemperatureTimer->OnTimer = [this] { TemperatureTimerTimer(TemperatureTimer); };
    FirstRunTimer->OnTimer = [this] { FirstRunTimerTimer(FirstRunTimer); };
    // FormClose never clears close itself, so the program ends on every close unless FormClose
    // raised an error.
    OnClose = [this](bool& close) {
        FormClose(this, close);
        // Closing the main window ends the program.
        if (close)
            Application::Terminate();
    };

    // Runs after all wiring, as it adds the icon and enables the timers whose handlers are set
    // above.
    Guarded([this] { FormCreate(this); });
}

void TVelmoraMain::FormCreate(QObject*)
{
    CreateFolders();
    // An unreadable bookkeeping file is reported, and the start goes on: the monitors must still
    // be bound or disabled.
    Guarded([this] { FinishEarlierUpdate(); });
    // Copies are swapped in before BindLibraries, so this start loads the updated files, and the
    // icon is added before binding, so it is there whatever binding finds.
    ApplyPendingUpdate(MemoryLibraryFile);
    ApplyPendingUpdate(TaskLibraryFile);
    ApplyPendingUpdate(TemperatureLibraryFile);
    TrayIconData->Icon = windowIcon();
    TrayIconData->Tip = QStringLiteral("Velmora");
    TrayIconData->Add();
    BindLibraries();
}

void TVelmoraMain::FinishEarlierUpdate()
{
    const QString bookkeeping = QStringLiteral("Version Downloaded.txt");
    if (!FileExists(bookkeeping))
        return;
    // Only the first line is read; an empty or foreign path fails ReplacedProgram, and then only
    // the bookkeeping file is deleted.
    const QString replaced = ReadFirstLine(bookkeeping);
    // The && keeps DeleteFile from running on a path ReplacedProgram refused.
    const bool deleted = ReplacedProgram(replaced) && DeleteFile(replaced);
    // The bookkeeping file goes in every case, so the step runs once per update even when the
    // named file stays.
    DeleteFile(bookkeeping);
    // The startup entry is handed the old path only once that program file is gone.
    if (deleted)
        MoveRunAtStartup(replaced);
}

void TVelmoraMain::BindLibraries()
{
    // file refers to one of the global file names, which outlive the loop.
    struct Monitor {
        const QString& file;
        bool (*load)();
        TTimer* timer;
        QPushButton* button;
        QString notFound;
    };
    const std::array<Monitor, 3> monitors{{
        {MemoryLibraryFile, LoadMemoryLibrary, MemoryTimer, MemoryButton,
         QStringLiteral("Not found dll for memory management")},
        {TaskLibraryFile, LoadTaskLibrary, TaskTimer, TaskButton,
         QStringLiteral("Not found dll for task management")},
        {TemperatureLibraryFile, LoadTemperatureLibrary, TemperatureTimer, TemperatureButton,
         QStringLiteral("Not found dll for temperature management")},
    }};
    for (const Monitor& monitor : monitors) {
        // The && skips loading an absent file, so a missing file and an incomplete library end
        // alike: timer and button off, and the button shows its not-found text.
        const bool ok = FileExists(monitor.file) && monitor.load();
        monitor.timer->SetEnabled(ok);
        monitor.button->setEnabled(ok);
        if (!ok) {
            // Only the memory monitor has a bar, and it is set to 0 so it shows no memory use.
            if (monitor.button == MemoryButton)
                MemoryBar->setValue(0);
            monitor.button->setText(monitor.notFound);
        }
    }
}

void TVelmoraMain::FirstRunTimerTimer(QObject*)
{
    // Stopped before anything else, so the step runs at most once even if events are handled
    // during it.
    FirstRunTimer->SetEnabled(false);
    // Set before RestoreOptions, so from here on ExitProgramBySignal saves, also while restoring
    // runs.
    ExitProgramHandler = ExitProgram;
    // The timer goes even when restoring fails: the step never runs again.
    struct Destroy {
        // Its destructor runs on return and on an error from RestoreOptions. deleteLater defers
        // the delete to the event loop because the timer's own tick is still on the stack, and the
        // member is set to nullptr so nothing reaches the timer afterwards.
        TTimer*& timer;
        ~Destroy()
        {
            timer->deleteLater();
            timer = nullptr;
        }
    } destroy{FirstRunTimer};
    RestoreOptions();
}

void TVelmoraMain::TrayIconMessage(int LParam)
{
    // Any other code, such as a single click, does nothing.
    if (LParam == WM_LBUTTONDBLCLK) {
        TrayShowClick(nullptr);
    } else if (LParam == WM_RBUTTONDOWN) {
        // PopupMenu returns only when the menu closes.
        PopupMenu(TrayMenu, QCursor::pos());
    }
}

void TVelmoraMain::MemoryButtonClick(QObject*)
{
    VelmoraMem->setVisible(true);
    // The button is enabled only when the memory library bound, so this immediate tick reaches
    // loaded code and the window gets its figures without waiting for the timer.
    MemoryTimerTimer(nullptr);
}

void TVelmoraMain::TaskButtonClick(QObject*)
{
    VelmoraTask->setVisible(true);
}

void TVelmoraMain::TemperatureButtonClick(QObject*)
{
    VelmoraTemp->setVisible(true);
}

void TVelmoraMain::HelpButtonClick(QObject*)
{
    VelmoraHelp->setVisible(true);
}

void TVelmoraMain::ToTrayButtonClick(QObject*)
{
    // Without a notification area a hidden window could not be brought back.
    if (TNotifyIcon::Available())
        setVisible(false);
    else
        showMinimized();
    // A minimized window is still visible, so then the Show item stays checked.
    TrayShow->setChecked(isVisible());
}

void TVelmoraMain::ExitButtonClick(QObject*)
{
    ExitProgram();
}

void TVelmoraMain::TrayShowClick(QObject*)
{
    // The check mark follows the window's state after the toggle, not the menu's own toggling.
    setVisible(!isVisible());
    TrayShow->setChecked(isVisible());
}

void TVelmoraMain::TrayTaskWinClick(QObject*)
{
    VelmoraTask->setVisible(!VelmoraTask->isVisible());
    TrayTaskWin->setChecked(VelmoraTask->isVisible());
}

void TVelmoraMain::TrayMemWinClick(QObject*)
{
    VelmoraMem->setVisible(!VelmoraMem->isVisible());
    TrayMemWin->setChecked(VelmoraMem->isVisible());
}

void TVelmoraMain::TrayTempWinClick(QObject*)
{
    VelmoraTemp->setVisible(!VelmoraTemp->isVisible());
    TrayTempWin->setChecked(VelmoraTemp->isVisible());
}

void TVelmoraMain::TrayHideAllWinClick(QObject*)
{
    // The main window and its Show item are left as they are.
    VelmoraTask->setVisible(false);
    VelmoraMem->setVisible(false);
    VelmoraTemp->setVisible(false);
    TrayTaskWin->setChecked(false);
    TrayMemWin->setChecked(false);
    TrayTempWin->setChecked(false);
}

void TVelmoraMain::TrayExitClick(QObject*)
{
    ExitButtonClick(nullptr);
}

void TVelmoraMain::FormClose(QObject*, bool&)
{
    // When the program is already ending, the exit routine has saved and removed the icon, so
    // closing then changes nothing.
    if (Application::Terminated())
        return;
    SaveOptions();
    TrayIconData->Delete();
}
