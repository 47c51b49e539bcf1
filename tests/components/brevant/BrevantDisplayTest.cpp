// Displays of the test's own: one without the X-Resource extension, where a window's own process
// id claim is all there is, one reached by programs of a remote login, and one that goes away and
// comes back.
#include "BrevantSupport.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

pid_t Spawn(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// An Xvfb of the test's own, made the display of this process.
class PrivateServer {
public:
    explicit PrivateServer(std::vector<std::string> extra = {}, int number = 0)
        : extra_(std::move(extra))
    {
        std::mt19937 random(static_cast<unsigned>(::getpid()));
        number_ = number;
        for (int attempt = 0; number_ == 0 && attempt < 100; ++attempt) {
            const int candidate = 100 + static_cast<int>(random() % 800);
            if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(candidate)) &&
                !std::filesystem::exists("/tmp/.X" + std::to_string(candidate) + "-lock"))
                number_ = candidate;
        }
        Start();
    }
    ~PrivateServer() { Stop(pid_); }

    void Start()
    {
        std::vector<std::string> arguments{
            "Xvfb", ":" + std::to_string(number_), "-screen", "0", "640x480x24", "-nolisten", "tcp"};
        arguments.insert(arguments.end(), extra_.begin(), extra_.end());
        pid_ = Spawn(arguments);
        if (pid_ <= 0)
            throw std::runtime_error("Xvfb is not installed (Debian package xvfb); this test cannot run");
        if (!WaitUntil([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number_)); }))
            throw std::runtime_error("Xvfb did not start");
        ::setenv("DISPLAY", (":" + std::to_string(number_)).c_str(), 1);
    }
    void Shutdown()
    {
        Stop(pid_);
        pid_ = -1;
    }

private:
    std::vector<std::string> extra_;
    int number_ = 0;
    pid_t pid_ = -1;
};

// A process that only exists to be signalled or not.
struct Sentinel {
    pid_t pid = Spawn({"sleep", "300"});
    ~Sentinel()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// A claim is shown, but it is no proof: the process it names is never signalled, and a kill ends
// the window's own connection instead, as it does where no process may or can be signalled. Never
// the server's connection, nor that of a client with a window owned by this process: its helper
// windows claim no process.
TEST(BrevantDisplayTest, ClaimedProcessIdCountsOnlyForThisMachineAndIsNeverSignalled)
{
    PrivateServer server({"-extension", "X-Resource"});
    const BrevantApi& api = BrevantApi::Get();
    const XConnection x;
    Sentinel sentinel;
    ASSERT_TRUE(WaitUntil([&] { return ProcessState(sentinel.pid) == 'S'; }));
    const auto ended = [](WindowProcess& client) {
        const int status = client.WaitForEnd(std::chrono::seconds(5));
        return status != -1 && WIFEXITED(status);
    };

    WindowProcess local({"--title", "Local claim", "--pid", std::to_string(sentinel.pid)});
    ASSERT_TRUE(WaitUntil([&] { return api.HandleToID(local.Window()) == sentinel.pid; }));
    api.HandleSuspend(local.Window());
    api.HandleSuspendParent(local.Window());
    int32_t stopped[4] = {};
    EXPECT_EQ(api.HandleSuspendOf(local.Window(), sentinel.pid, stopped, 4), 0);
    api.HandleKillOf(local.Window(), ::getpid());
    ASSERT_EQ(local.WaitForEnd(std::chrono::milliseconds(300)), -1) << "killed for another process";
    api.HandleKillOf(local.Window(), sentinel.pid);
    EXPECT_TRUE(ended(local)) << "its connection ended, not its process";
    EXPECT_TRUE(WaitUntil([&] { return api.Status(local.Window()) == u"Inactive"; }));
    EXPECT_EQ(ProcessState(sentinel.pid), 'S');

    WindowProcess remote(
        {"--title", "Remote claim", "--pid", std::to_string(sentinel.pid), "--machine", "elsewhere.invalid"});
    EXPECT_EQ(api.HandleToID(remote.Window()), 0);
    EXPECT_EQ(api.Parent(remote.Window()), u"Desktop");
    api.HandleSuspend(remote.Window());
    api.HandleKill(remote.Window());
    EXPECT_TRUE(ended(remote));
    EXPECT_EQ(ProcessState(sentinel.pid), 'S');

    WindowProcess unknown({"--title", "No claim", "--pid", "none"});
    EXPECT_EQ(api.HandleToID(unknown.Window()), 0);
    EXPECT_EQ(api.Parent(unknown.Window()), u"Desktop");
    EXPECT_EQ(api.Status(unknown.Window()), u"Running");
    api.HandleKillOf(unknown.Window(), 0);
    EXPECT_TRUE(ended(unknown));

    for (const std::string& claim :
         {std::string("1"), std::to_string(x.ServerPid()), std::string("2147483647")}) {
        WindowProcess claimant({"--title", "Claims " + claim, "--pid", claim});
        api.HandleKill(claimant.Window());
        EXPECT_TRUE(ended(claimant)) << claim;
    }

    WindowProcess own({"--title", "Own claim", "--pid", std::to_string(::getpid())});
    const std::string helper = own.Command("second");
    ASSERT_TRUE(helper.starts_with("window "));
    for (const BrevantWindow window :
         {static_cast<BrevantWindow>(std::stoul(helper.substr(7))), own.Window(), x.Root()})
        api.HandleKill(window);
    ASSERT_EQ(own.WaitForEnd(std::chrono::milliseconds(300)), -1);
    EXPECT_EQ(own.Command("title alive"), "ok");
    EXPECT_TRUE(x.Alive());
}

TEST(BrevantDisplayTest, ClaimsOfProcessZeroAndOneAreNeverSignalled)
{
    PrivateServer server({"-extension", "X-Resource"});
    // kill(0, ...) would reach the probe's own process group: the probe reports only if spared.
    for (const std::string claim : {"0", "1"}) {
        WindowProcess helper({"--title", "Claims " + claim, "--pid", claim, "--spawn-probe", BREVANT_PATH});
        EXPECT_EQ(helper.ReadLine(std::chrono::seconds(20)), "probe done") << claim;
        EXPECT_EQ(helper.ReadLine(std::chrono::seconds(20)), "probe exited 0") << claim;
        // No process may be signalled for such a claim: the kill ended the helper's connection.
        const int status = helper.WaitForEnd(std::chrono::seconds(5));
        EXPECT_TRUE(status != -1 && WIFEXITED(status)) << claim;
    }
}

// Ends a process the test started, without waiting on one that would not end.
void KillAndReap(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Runs a short command to its end; false when it failed or took more than 20 s.
bool RunToEnd(const std::vector<std::string>& arguments)
{
    const pid_t pid = Spawn(arguments);
    int status = -1;
    if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(20))) {
        KillAndReap(pid);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A login to this machine through a real ssh: an sshd of the test's own on a free port of
// 127.0.0.1, under a host name of its own, and an ssh client that forwards X for every program of
// the login, as `ssh -X` does. The sshd is the first process of a pid namespace, so ending it ends
// every program of the login.
class RemoteLogin {
public:
    RemoteLogin(const std::filesystem::path& folder, const std::string& host)
        : control_(folder / "control")
    {
        const auto at = [&](const char* name) { return (folder / name).string(); };
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(probe, reinterpret_cast<const sockaddr*>(&address), length);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        const std::string port = std::to_string(ntohs(address.sin_port));
        std::ofstream(at("sshd_config"))
            << "ListenAddress 127.0.0.1\nPort " << port << "\nHostKey " << at("host")
            << "\nAuthorizedKeysFile " << at("client.pub") << "\nSetEnv XAUTHORITY=" << at("xauthority")
            << "\nX11Forwarding yes\nPidFile none\nUsePAM no\nStrictModes no\n";
        std::ofstream(at("xauthority"));
        // Its privilege separation folder, as the system's service makes it.
        std::filesystem::create_directories("/run/sshd");
        server_ = StartServer(host, {"/usr/sbin/sshd", "-D", "-f", at("sshd_config"), "-E", at("sshd.log")});
        const auto listening = [&] {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), length) == 0;
            ::close(s);
            return connected;
        };
        ssh_ = {"ssh", "-F", "/dev/null", "-i", at("client"), "-p", port, "-S", control_.string(), "-X"};
        for (const char* option : {"BatchMode=yes", "ConnectTimeout=5", "StrictHostKeyChecking=no",
                                   "UserKnownHostsFile=/dev/null", "LogLevel=ERROR"})
            ssh_.insert(ssh_.end(), {"-o", option});
        ssh_.push_back("root@127.0.0.1");
        std::vector<std::string> master = ssh_;
        master.insert(master.end() - 1, {"-M", "-N", "-n"});
        if (WaitUntil(listening, std::chrono::seconds(10)))
            client_ = Spawn(master);
        if (!WaitUntil([&] { return std::filesystem::exists(control_); }, std::chrono::seconds(15))) {
            End();
            throw std::runtime_error("no ssh login to 127.0.0.1:" + port + ", see " + at("sshd.log"));
        }
    }
    ~RemoteLogin() { End(); }

    // The ssh client: the one process here that holds the login's X connections.
    pid_t Client() const { return client_; }
    // The command that runs a program of the login (its words need no quoting).
    const std::vector<std::string>& Through() const { return ssh_; }

private:
    static pid_t StartServer(const std::string& host, std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        struct Start {
            const std::string& host;
            char** argv;
        } start{host, argv.data()};
        static char stack[256 * 1024];
        return ::clone(
            [](void* data) {
                const auto& start = *static_cast<Start*>(data);
                if (::sethostname(start.host.data(), start.host.size()) == 0)
                    ::execv(start.argv[0], start.argv);
                return 127;
            },
            stack + sizeof stack, CLONE_NEWUTS | CLONE_NEWPID | SIGCHLD, &start);
    }
    void End()
    {
        KillAndReap(client_);
        KillAndReap(server_);
        std::filesystem::remove(control_);
    }

    std::filesystem::path control_;
    std::vector<std::string> ssh_;
    pid_t server_ = -1;
    pid_t client_ = -1;
};

// This process under another host name until the end of the scope.
struct RenamedHost {
    explicit RenamedHost(const std::string& name)
    {
        ::gethostname(old, sizeof old - 1);
        renamed = ::unshare(CLONE_NEWUTS) == 0 && ::sethostname(name.data(), name.size()) == 0;
    }
    ~RenamedHost()
    {
        if (renamed)
            ::sethostname(old, std::strlen(old));
    }
    char old[256] = {};
    bool renamed = false;
};

// X-Resource names the ssh client as the owner of every window of a remote login, whatever the
// window says of its host (another, this machine's, or none). The client is never signalled: a
// suspension or hold stops nothing, and a kill ends the one program's connection. Programs here
// are held, suspended and killed as their own processes, whatever host they name.
TEST(BrevantDisplayTest, RemoteLoginsAreNeverSignalledThroughTheirSshClientAndLocalProgramsAlways)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: it runs an sshd of its own under host names of its own";
    PrivateServer server;
    const BrevantApi& api = BrevantApi::Get();
    char folderName[] = "/tmp/brevant-login-XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const std::filesystem::path folder = folderName;
    struct Remove {
        std::filesystem::path folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } cleanup{folder};
    for (const char* key : {"host", "client"})
        ASSERT_TRUE(RunToEnd({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (folder / key).string()}));
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const auto ended = [](WindowProcess& program) {
        const int status = program.WaitForEnd(std::chrono::seconds(5));
        return status != -1 && WIFEXITED(status);
    };

    for (const std::string& login : {std::string("farside"), std::string(host)}) {
        RemoteLogin remote(folder, login);
        const auto clientRuns = [&] {
            const char state = ProcessState(remote.Client());
            return state == 'S' || state == 'R';
        };
        WindowProcess named({"--title", "Named"}, remote.Through());
        WindowProcess unnamed({"--title", "Unnamed", "--pid", "none", "--machine", "none"}, remote.Through());
        for (WindowProcess* program : {&named, &unnamed}) {
            const BrevantWindow window = program->Window();
            EXPECT_EQ(api.HandleToID(window), 0) << login;
            EXPECT_EQ(api.Parent(window), u"Desktop") << login;
            EXPECT_EQ(api.HandleMemorySize(window), 0u) << login;
            api.HandleSuspend(window);
            api.HandleSuspendParent(window);
            int32_t stopped[4] = {};
            EXPECT_EQ(api.HandleSuspendOf(window, 0, stopped, 4), 0) << login;
            EXPECT_EQ(api.HandleSuspendParentOf(window, 0, stopped, 4), 0) << login;
            EXPECT_TRUE(clientRuns()) << login;
            EXPECT_EQ(api.Status(window), u"Running") << login;
            // A stopped client would hold up every step below.
            ::kill(remote.Client(), SIGCONT);
        }
        api.HandleKillOf(named.Window(), 0);
        EXPECT_TRUE(ended(named)) << login << ": its connection ended";
        EXPECT_TRUE(clientRuns()) << login;
        EXPECT_EQ(unnamed.Command("title alive"), "ok") << login;
        api.HandleKill(unnamed.Window());
        EXPECT_TRUE(ended(unnamed)) << login;
        EXPECT_TRUE(clientRuns()) << login;
    }

    // A program in a container of its own, one naming another host, one started after this
    // machine's name changed.
    const std::vector<std::vector<std::string>> locals{
        {"--title", "Container", "--host", "boxed"}, {"--title", "Claims", "--machine", "elsewhere.example"}};
    for (size_t kind = 0; kind <= locals.size(); ++kind) {
        std::optional<RenamedHost> renamed;
        if (kind == locals.size()) {
            renamed.emplace("renamed");
            ASSERT_TRUE(renamed->renamed);
        }
        WindowProcess program(kind < locals.size() ? locals[kind]
                                                   : std::vector<std::string>{"--title", "Later"});
        const BrevantWindow window = program.Window();
        const pid_t pid = program.Pid();
        const auto runs = [&] { return ProcessState(pid) == 'S' || ProcessState(pid) == 'R'; };
        EXPECT_EQ(api.HandleToID(window), pid) << kind;
        int32_t stopped[4] = {};
        EXPECT_EQ(api.HandleSuspendOf(window, pid, stopped, 4), 1) << kind;
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << kind;
        api.ProcessResume(pid);
        EXPECT_TRUE(WaitUntil(runs)) << kind;
        EXPECT_EQ(api.HandleSuspendParentOf(window, pid, stopped, 4), 1) << kind;
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << kind;
        api.ProcessResume(pid);
        EXPECT_TRUE(WaitUntil(runs)) << kind;
        api.HandleSuspend(window);
        EXPECT_TRUE(WaitUntil([&] { return ProcessState(pid) == 'T'; })) << kind;
        api.HandleResume(window);
        EXPECT_TRUE(WaitUntil(runs)) << kind;
        api.HandleKillOf(window, pid);
        const int status = program.WaitForEnd(std::chrono::seconds(5));
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kind;
    }
}

TEST(BrevantDisplayTest, LostDisplayGivesDefaultsAndARestartedOneIsUsedAgain)
{
    PrivateServer server;
    const BrevantApi& api = BrevantApi::Get();
    BrevantWindow window = 0;
    {
        WindowProcess child({"--title", "First"});
        window = child.Window();
        ASSERT_TRUE(WaitUntil([&] { return api.HandleToID(window) == child.Pid(); }));
        server.Shutdown();
        EXPECT_EQ(api.Status(window), u"Inactive");
        EXPECT_EQ(api.Name(window), u"");
        EXPECT_EQ(api.HandleToID(window), 0);
        EXPECT_EQ(api.Parent(window), u"Desktop");
        TestWindowList list;
        EXPECT_TRUE(api.EnumWindowsVisible(window, list.List()));
        EXPECT_TRUE(list.items.empty());
        api.HandleKill(window);
    }
    server.Start();
    WindowProcess again({"--title", "Second"});
    EXPECT_TRUE(WaitUntil([&] { return api.HandleToID(again.Window()) == again.Pid(); }));
    EXPECT_EQ(api.Name(again.Window()), u"Second");
}

} // namespace
