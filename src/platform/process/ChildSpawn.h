#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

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
inline int spawn(pid_t* pid, const QString& program, const QStringList& arguments,
                 const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes)
{
    std::vector<QByteArray> argumentStrings{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentStrings.push_back(QFile::encodeName(argument));
    std::vector<QByteArray> environmentStrings = environment();
    const std::vector<char*> argv = cStrings(argumentStrings);
    const std::vector<char*> envp = cStrings(environmentStrings);
    return ::posix_spawn(pid, argv[0], actions, attributes, argv.data(), envp.data());
}

} // namespace kestrum::childspawn
