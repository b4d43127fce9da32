// A libgit2 with one of its functions only, under the name of the real one: the tests put it
// first on LD_LIBRARY_PATH to see a run that cannot use git's ignores still check its files.
extern "C" int git_libgit2_init()
{
    return 1;
}
