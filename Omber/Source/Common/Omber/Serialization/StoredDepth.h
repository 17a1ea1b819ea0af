// How deep an object's stored form nests: MeasureStoredDepth lets the object
// write itself into a stream that keeps nothing and counts the nested objects
// it opens, so that a writer can refuse a value that its reader would not
// read back before anything of it is written.
//
// Any thread; not real-time safe (the object's own writing code runs).
#pragma once

#include <Omber/Serialization/DataStream.h>

namespace Omber::Serialization {

// The levels of nested objects that storing `object` as one nested attribute
// takes: 1 for an object that writes plain values only, one more for each
// object it nests. The walk goes no deeper than `limit` + 1 levels (the
// result is then `limit` + 1), so a measure costs at most what a write within
// the limit would. The metadata (may be null, not owned) is what the object
// sees as the stream's write metadata.
int MeasureStoredDepth(ISerialize const& object, int limit,
                       Containers::IConstNamedAttributes const* metadata = nullptr);

}  // namespace Omber::Serialization
