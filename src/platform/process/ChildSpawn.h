#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <spawn.h>

#include <vector>

extern char** environ;

namespace kestrum::childspawn {

// The tools read and write UTF-8 whatever our locale is; a locale that is
// not installed makes some of them abort, so they never see the user's.
inline std::vector<QByteArray> environment()
{
    std::vector<QByteArray> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!variable.startsWith("LC_ALL=") && !variable.startsWith("LANGUAGE="))
            variables.push_back(variable);
    }
    variables.emplace_back("LC_ALL=C.UTF-8");
    return variables;
}

// The null-terminated array posix_spawn takes; `strings` must outlive it.
inline std::vector<char*> cStrings(std::vector<QByteArray>& strings)
{
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (QByteArray& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts `program` with `arguments` in that environment; posix_spawn's result.
// The child never inherits the signals the calling thread blocks; the signals
// in `toDefault` (none when null) get their default action back.
inline int spawn(pid_t* pid, const QString& program, const QStringList& arguments,
                 const posix_spawn_file_actions_t* actions, const sigset_t* toDefault = nullptr)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (toDefault) {
        posix_spawnattr_setsigdefault(&attributes, toDefault);
        flags |= POSIX_SPAWN_SETSIGDEF;
    }
    posix_spawnattr_setflags(&attributes, flags);
    std::vector<QByteArray> argumentStrings{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentStrings.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> environmentStrings = environment();
    const std::vector<char*> argv = cStrings(argumentStrings);
    const std::vector<char*> envp = cStrings(environmentStrings);
    const int error = ::posix_spawn(pid, argv[0], actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return error;
}

} // namespace kestrum::childspawn
