// For a program's signal handlers: the temporary files of the replacements
// of replace_file.h that are still under way.
#ifndef KALVO_REPLACE_FILE_CLEANUP_H_
#define KALVO_REPLACE_FILE_CLEANUP_H_

namespace kalvo {

// Removes the named temporary file of every replacement begun and not yet
// committed or aborted (up to 16 at a time are known). Async-signal-safe.
//
// The library installs no signal handler: which signals end a program, and
// how, is the program's to decide. A program that wants no temporary file
// left behind by SIGINT, SIGTERM or SIGHUP calls this from its handler and
// then ends. Where the platform writes the file unnamed until the commit
// (O_TMPFILE on Linux) there is nothing to remove, and not even SIGKILL
// leaves anything behind; elsewhere only SIGKILL can.
void replace_remove_pending();

}  // namespace kalvo

#endif  // KALVO_REPLACE_FILE_CLEANUP_H_
