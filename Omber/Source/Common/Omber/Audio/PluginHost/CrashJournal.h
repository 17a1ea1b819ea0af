#pragma once
// The crash journal of hosted plug-ins. Before a call that runs plug-in code
// on the user's data (a load, a check of a file, a state restore, an editor
// opening, an impulse capture) a record of it is written to the Application
// Support folder, and removed after the call returns. A record left by a
// process that is gone means that the plug-in crashed or hung that process:
// the plug-in (by path and ID) is then quarantined. Slots restored with a
// quarantined plug-in stay assigned but not loaded, keep their stored state,
// and report the plug-in's name and the operation; a load by the user lifts
// the quarantine.
//
// Files: <Application Support>/Omber/HostedPlugins/journal/<pid>-<start>-<n>.record
// while a call runs, quarantine/<hash of path and ID>.record after a crash.
// Each record is written to a temporary file and renamed into place, so a
// reader sees a whole record or none. Its identifying lines: operation,
// plug-in name (at most 1 KiB), path, ID, each with its backslashes and line
// breaks escaped ("\\", "\n", "\r"), so that it reads back as written, and
// the process: its id and its start time (clock ticks since boot, from
// /proc/<pid>/stat), so that a record whose id a later process took is still
// known as left; records of the id alone are read too. Then the slot's stored
// form (the rest of the file).
// The identifying lines are read alone, within 64 KiB, and a record is at
// most 64 MiB: a stored form that would pass that is not written. A record
// that cannot be read (no regular file, lines that are not whole or name no
// process) is moved to set-aside/ and said once in the diagnostic log; one
// past 64 MiB is set aside too, and its plug-in stays quarantined through a
// record of its identifying lines alone.
//
// Threads: any; the journal's own state is guarded by a mutex.

#include <string>

namespace Omber::Audio::PluginHost {

struct CrashRecord {
  std::string operation;  // "load", "check", "state restore", "editor", "impulse capture"
  std::string pluginName;
  std::string path;
  std::string id;
  // The stored form the slot was restoring: the bytes of an in-memory object
  // (Serialization::CMemDataObject content); may be empty.
  std::string storedForm;
};

// Marks one call into plug-in code for as long as it lives.
class CCrashJournalEntry {
 public:
  explicit CCrashJournalEntry(const CrashRecord& record);
  ~CCrashJournalEntry();
  CCrashJournalEntry(const CCrashJournalEntry&) = delete;
  CCrashJournalEntry& operator=(const CCrashJournalEntry&) = delete;

 private:
  std::string file_;
};

namespace CrashJournal {

// The journal's folder (created on first use).
std::string GetFolder();
// Moves the records of processes that are gone into quarantine (each
// quarantine query does this first).
void CollectLeftRecords();
// True when the plug-in at `path` with `id` is quarantined, by a record of
// that ID or by one without an ID (the file stopped the program while its
// plug-ins were listed, before an ID was known); `record` then
// receives what was running (its identifying lines: the stored form is left
// empty, ReadQuarantinedState reads it).
bool IsQuarantined(const std::string& path, const std::string& id, CrashRecord* record = nullptr);
// The stored form that the quarantined plug-in's record keeps (empty when it
// keeps none); false when the plug-in is not quarantined or the record
// cannot be read.
bool ReadQuarantinedState(const std::string& path, const std::string& id, std::string& storedForm);
// The user loaded the plug-in: it is no longer quarantined (neither by its
// ID's record nor by the file's record without an ID).
void LiftQuarantine(const std::string& path, const std::string& id);
// A record of an operation; without a name, the path's file name without
// extension names the plug-in.
CrashRecord MakeRecord(const char* operation, const std::string& name, const std::string& path,
                       const std::string& id);
// What a slot reports of a quarantined plug-in: its name, the operation and
// the slot menu's item that loads it again.
std::string DescribeQuarantine(const CrashRecord& record);
// The slot menu's item that loads the plug-in of `record` again: "Load
// VST3..." for a VST3 bundle, else "Load VST...".
const char* LoadMenuItem(const CrashRecord& record);
// The words for what the plug-in was doing when it stopped the program
// ("loading", "restoring its state", "opening its editor", ...).
const char* DescribeOperation(const std::string& operation);
// Says in the diagnostic log (the standard error stream unless a host
// installs its own), once per process for each plug-in, that a slot restored
// with the quarantined plug-in of `record` did not load it: its name and path,
// what it was doing when it stopped the program, how the user loads it again
// (the slot menu's item) and where its quarantine record is.
void ReportNotLoaded(const CrashRecord& record);

}  // namespace CrashJournal

}  // namespace Omber::Audio::PluginHost
