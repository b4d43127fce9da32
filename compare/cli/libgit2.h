#ifndef LIBGIT2_H
#define LIBGIT2_H

#include <QString>

#include <git2.h>

namespace XmlLineBreaks {

// The functions of libgit2 that the walk asks git's ignores through. libgit2 is loaded when a
// walk first meets a folder that may be in a repository, not when the command starts: with its
// libraries (TLS, SSH, Kerberos, OpenSSL's start among them) it took about 5 ms of every start,
// whether git was asked anything or not. The library is the one the command was built against
// (LIBGIT2_SOVERSION), and stays loaded.
struct Libgit2
{
    decltype(&::git_libgit2_init) libgit2_init;
    decltype(&::git_libgit2_shutdown) libgit2_shutdown;
    decltype(&::git_libgit2_opts) libgit2_opts;
    decltype(&::git_error_last) error_last;
    decltype(&::git_buf_dispose) buf_dispose;
    decltype(&::git_repository_open_ext) repository_open_ext;
    decltype(&::git_repository_free) repository_free;
    decltype(&::git_repository_workdir) repository_workdir;
    decltype(&::git_repository_is_bare) repository_is_bare;
    decltype(&::git_repository_commondir) repository_commondir;
    decltype(&::git_repository_path) repository_path;
    decltype(&::git_repository_config_snapshot) repository_config_snapshot;
    decltype(&::git_repository_index) repository_index;
    decltype(&::git_config_get_path) config_get_path;
    decltype(&::git_config_free) config_free;
    decltype(&::git_ignore_path_is_ignored) ignore_path_is_ignored;
    decltype(&::git_index_find) index_find;
    decltype(&::git_index_find_prefix) index_find_prefix;
    decltype(&::git_index_free) index_free;
};

// libgit2, loaded at the first call from any thread; null where it cannot be, with error
// saying why (the same at every call).
const Libgit2 *libgit2(QString &error);

} // namespace XmlLineBreaks

#endif // LIBGIT2_H
