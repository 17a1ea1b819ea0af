#pragma once
// Objects that one process has once, whatever the modules that want them:
// each copy of the framework linked into a module (a host and every plug-in
// of it, loaded RTLD_LOCAL, of any version) finds here the one object that
// the first of them registered under a name. This library is loaded once per
// process, so its table is the process's.
//
// The objects themselves belong to whoever registered them and must outlive
// every module that may find them (the registering module keeps its code
// loaded). A name stands for one layout: a module that needs another layout
// uses another name.
//
// Threads: any; the table is guarded by a lock.

extern "C" {

// The object registered under `name`; `candidate` is registered and returned
// when none is (null registers nothing and returns null then).
void* PFProcessObject(const char* name, void* candidate);

}  // extern "C"
