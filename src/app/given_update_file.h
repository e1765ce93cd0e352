// An update file handed to the window from outside its file dialog: named on the command line
// or dropped on the window. The update command's next file choice takes it in place of the
// dialog, once; every later step is the same.
#ifndef OSVANE_APP_GIVEN_UPDATE_FILE_H
#define OSVANE_APP_GIVEN_UPDATE_FILE_H

#include <string>
#include <vector>

class GivenUpdateFile {
 public:
  // Exactly one file is a choice; none or several, or a name the core cannot carry, count as
  // no file chosen, as a cancelled dialog does.
  void Give(const std::vector<std::wstring>& files);
  // True when something was given; `*chosen` then says whether it is one file, in `*path`.
  // What was given is gone afterwards.
  bool Take(bool* chosen, std::string* path);
  void Forget() { given = false; }

 private:
  bool given = false;
  bool chosen = false;
  std::string path;
};

// A path from a wide system call as the core carries it, in UTF-8. False for a name that is
// no valid UTF-16: the file services could not turn it back into the same units.
bool CorePathFromWide(const std::wstring& wide, std::string* path);

// The update files named on this program's command line, as full paths (a relative name is
// taken from the current directory now, before any dialog can change it).
std::vector<std::wstring> FilesOnCommandLine();

#endif
