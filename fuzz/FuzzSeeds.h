// What the seed writers share: the folder the seeds go to and the writer of
// one seed input, <folder>/<target>/<name>. A seed that cannot be written
// marks the run failed.
#pragma once

#include "FuzzSupport.h"

#include <filesystem>
#include <string>

namespace OmberFuzz {

extern std::filesystem::path seedsRoot;
extern bool seedsFailed;

void WriteSeed(char const* target, std::string const& name, Bytes const& bytes);
void WriteSeed(char const* target, std::string const& name, std::string const& text);

// The seeds of the product's and the platform's readers (ProductSeeds.cpp).
void ProductSeeds();
// The seeds of the skin actions' object files (ObjectFileSeeds.cpp).
void ObjectFileSeeds();

}  // namespace OmberFuzz
