// halvo2_host: the stand-in AAX host. Dispatches its subcommands from one
// table; every report goes to stdout, every error to stderr.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/host/commands.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

struct Subcommand {
    const char* name;
    const char* arguments;
    int (*run)(const std::vector<std::string>& args);
};

constexpr Subcommand kSubcommands[] = {
    {"describe", "PLUGIN_PATH", &host::RunDescribe},
    {"run", "PLUGIN_PATH", &host::RunRun},
};

int usage()
{
    std::fprintf(stderr, "usage: halvo2_host COMMAND ARGUMENTS\ncommands:\n");
    for (const Subcommand& command : kSubcommands)
        std::fprintf(stderr, "  %s %s\n", command.name, command.arguments);
    return 2;
}

// The arguments as UTF-8 (Windows hands them to main in the ANSI code page).
std::vector<std::string> utf8Arguments(int argc, char** argv)
{
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
        if (size > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(arg);
    }
    LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv)
{
#if defined(_WIN32)
    // Line ends as written, so reports are the same bytes on every build.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        const std::vector<std::string> args = utf8Arguments(argc, argv);
        if (args.size() < 2)
            return usage();
        for (const Subcommand& command : kSubcommands)
            if (args[1] == command.name)
                return command.run(std::vector<std::string>(args.begin() + 2, args.end()));
        std::fprintf(stderr, "halvo2_host: unknown command '%s'\n", args[1].c_str());
        return usage();
    } catch (const std::exception& error) {
        host::PrintError(error.what());
    } catch (...) {
        host::PrintError("unknown exception");
    }
    return 1;
}
