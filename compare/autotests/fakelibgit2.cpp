// A libgit2 under the name of the real one that the command cannot use: the tests put it first
// on LD_LIBRARY_PATH to see a run that has no git's ignores still check its files. Built with
// one of its functions only, or with every one the command asks for (none of them doing
// anything) and a start that fails, at once or from the second on.

#ifndef FAKE_LIBGIT2_EVERY_FUNCTION

extern "C" int git_libgit2_init()
{
    return 1;
}

#else

#ifdef FAKE_LIBGIT2_STARTS_ONCE
// Started once, at the load; the start that a walk's ignores ask for fails.
extern "C" int git_libgit2_init()
{
    static int starts = 0;
    return ++starts == 1 ? 1 : -1;
}
#else
extern "C" int git_libgit2_init()
{
    return -1;
}
#endif

#define FAKE_FUNCTION(name)                                                                        \
    extern "C" int name()                                                                          \
    {                                                                                              \
        return -1;                                                                                 \
    }

FAKE_FUNCTION(git_libgit2_shutdown)
FAKE_FUNCTION(git_libgit2_opts)
FAKE_FUNCTION(git_error_last)
FAKE_FUNCTION(git_buf_dispose)
FAKE_FUNCTION(git_repository_open_ext)
FAKE_FUNCTION(git_repository_free)
FAKE_FUNCTION(git_repository_workdir)
FAKE_FUNCTION(git_repository_is_bare)
FAKE_FUNCTION(git_repository_commondir)
FAKE_FUNCTION(git_repository_path)
FAKE_FUNCTION(git_repository_config_snapshot)
FAKE_FUNCTION(git_repository_index)
FAKE_FUNCTION(git_config_get_path)
FAKE_FUNCTION(git_config_free)
FAKE_FUNCTION(git_ignore_path_is_ignored)
FAKE_FUNCTION(git_index_find)
FAKE_FUNCTION(git_index_find_prefix)
FAKE_FUNCTION(git_index_free)

#endif
