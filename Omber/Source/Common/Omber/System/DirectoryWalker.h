#pragma once
// Iterators over the entries of one folder, as a list of names.
//
// CDirectoryWalker yields the entries in the order the file system lists them;
// CSortedDirectoryWalker reads the whole folder at First and yields the entries
// sorted. Both yield "." and ".." like any other entry (callers skip them) and
// yield nothing for a folder that cannot be opened. Item returns the bare name,
// valid until the next call on the walker.
//
// Thread safety: none; a walker is used by one thread. Every operation but
// Item, IsNull and IsDirectoryItem does file I/O: never on the audio thread.

#include <Omber/Containers/Iterator.h>
#include <Omber/Core/CharString.h>

#include <vector>

namespace Omber::System {

enum ESortOption {
  kSortByName = 0,             // whole names, byte by byte
  kSortByNameNoExtension = 1,  // names without their extension first
};

class CDirectoryWalker : public virtual Containers::IConstValueIterator<char const*> {
 public:
  // Stores the path; nothing is opened until First.
  explicit CDirectoryWalker(const char* path);
  // Copies the path only; the copy is null.
  CDirectoryWalker(const CDirectoryWalker& other);
  CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;
  // Closes a folder that is still open.
  ~CDirectoryWalker() override;

  // True while no folder is open (before First, after the last entry, after Null).
  bool IsNull() const override;
  // Closes the folder.
  void Null() override;
  // Opens the folder afresh and reads its first entry; null when it cannot be opened.
  void First() override;
  // Reads the next entry; after the last one the folder is closed.
  void Next() override;
  // The current entry's name, null when there is none.
  char const* Item() const override;
  // Whether the current entry is a folder, as the listing reports it (a
  // symbolic link to a folder is not).
  virtual bool IsDirectoryItem() const;

 private:
  void ReadEntry();

  Core::CCharString path_;
  void* folder_ = nullptr;  // DIR*, open between First and the end of the walk
  char const* item_ = nullptr;
  bool itemIsFolder_ = false;
};

class CSortedDirectoryWalker : public virtual Containers::IConstValueIterator<char const*> {
 public:
  // Any option other than kSortByNameNoExtension sorts by name.
  CSortedDirectoryWalker(const char* path, ESortOption option);
  // Copies path and option; the copy has an empty list (null).
  CSortedDirectoryWalker(const CSortedDirectoryWalker& other);
  CSortedDirectoryWalker& operator=(const CSortedDirectoryWalker&) = delete;
  ~CSortedDirectoryWalker() override;

  bool IsNull() const override;
  // Moves past the last item.
  void Null() override;
  // Reads every entry of the folder as it is now, sorts them (stably) and goes
  // to the first; an unreadable folder gives an empty list.
  void First() override;
  void Next() override;
  char const* Item() const override;
  bool IsDirectoryItem() const;
  // Frees the list.
  void Clear();

  // The two orders, exposed for their users' own lists: a comes before b.
  static bool ItemIsLess(const char* a, const char* b);
  static bool ItemIsLessNoExt(const char* a, const char* b);

 private:
  struct ListItem {
    Core::CCharString name;
    bool isFolder;
  };

  Core::CCharString path_;
  ESortOption option_;
  std::vector<ListItem> items_;
  size_t position_ = 0;
};

}  // namespace Omber::System
