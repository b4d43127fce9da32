#include "cli/libgit2.h"

#include <QLibrary>

#include <optional>

namespace XmlLineBreaks {

namespace {

struct Loaded
{
    std::optional<Libgit2> functions;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    QLibrary library(QStringLiteral("git2"), QStringLiteral(LIBGIT2_SOVERSION));
    if (!library.load()) {
        loaded.error = QStringLiteral("libgit2 %1 cannot be loaded: %2")
                               .arg(QStringLiteral(LIBGIT2_SOVERSION), library.errorString());
        return loaded;
    }
    Libgit2 functions {};
    bool complete = true;
    const auto resolve = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
        if (!function && complete) {
            complete = false;
            loaded.error = QStringLiteral("libgit2 %1 has no %2")
                                   .arg(QStringLiteral(LIBGIT2_SOVERSION), QLatin1String(name));
        }
    };
    resolve(functions.libgit2_init, "git_libgit2_init");
    resolve(functions.libgit2_shutdown, "git_libgit2_shutdown");
    resolve(functions.libgit2_opts, "git_libgit2_opts");
    resolve(functions.error_last, "git_error_last");
    resolve(functions.buf_dispose, "git_buf_dispose");
    resolve(functions.repository_open_ext, "git_repository_open_ext");
    resolve(functions.repository_free, "git_repository_free");
    resolve(functions.repository_workdir, "git_repository_workdir");
    resolve(functions.repository_is_bare, "git_repository_is_bare");
    resolve(functions.repository_commondir, "git_repository_commondir");
    resolve(functions.repository_path, "git_repository_path");
    resolve(functions.repository_config_snapshot, "git_repository_config_snapshot");
    resolve(functions.repository_index, "git_repository_index");
    resolve(functions.config_get_path, "git_config_get_path");
    resolve(functions.config_free, "git_config_free");
    resolve(functions.ignore_path_is_ignored, "git_ignore_path_is_ignored");
    resolve(functions.index_find, "git_index_find");
    resolve(functions.index_find_prefix, "git_index_find_prefix");
    resolve(functions.index_free, "git_index_free");
    if (!complete)
        return loaded;
    // One start held until the process ends: libgit2 frees a thread's error state when that
    // thread ends, but only while it is started, so a shutdown by the last walk's ignores
    // would leave the states of the walker threads still alive behind.
    if (functions.libgit2_init() < 0) {
        loaded.error =
                QStringLiteral("libgit2 %1 does not start").arg(QStringLiteral(LIBGIT2_SOVERSION));
        return loaded;
    }
    loaded.functions = functions;
    return loaded;
}

} // namespace

const Libgit2 *libgit2(QString &error)
{
    // Once, whichever thread asks first; the others wait for it.
    static const Loaded loaded = load();
    error = loaded.error;
    return loaded.functions ? &*loaded.functions : nullptr;
}

} // namespace XmlLineBreaks
