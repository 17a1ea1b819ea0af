// The AAX state chunk, as the host hands it to an instance over the gain test
// filter: a chunk that is refused changes nothing and no byte past its size
// is read; one that is taken gives a chunk that is taken back and fetched the
// same again.
//
// Input: the chunk record's bytes after its header (the size field is set to
// the header plus the input, as a host keeps it), or, with the first byte odd,
// the whole record including the header as given.

#include "FuzzSupport.h"

#include <Plugins/AAX/tests/AAXTestHost.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace OmberExt::AAXPlugin;
using namespace OmberExt::AAXPlugin::Testing;
using namespace OmberFuzz;

namespace {

constexpr AAX_CTypeID kStateChunk = 0x566C6D72;

std::vector<char> Fetch(AAX_IEffectParameters const& effect) {
  std::uint32_t size = 0;
  Check(effect.GetChunkSize(kStateChunk, &size) == AAX_SUCCESS, "the chunk size is known");
  std::vector<char> bytes(size, '\x55');
  auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(bytes.data());
  chunk->fSize = static_cast<std::int32_t>(size);
  Check(effect.GetChunk(kStateChunk, chunk) == AAX_SUCCESS, "the chunk is fetched");
  chunk->fChunkID = kStateChunk;
  return bytes;
}

std::string State(CAAXPluginParameters& effect) {
  std::string text;
  Check(effect.Internals().SaveStateText(text), "a state saves");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  static CTestInstance instance;
  CAAXPluginParameters& effect = *instance.effect;
  std::vector<char> record;
  if (data[0] % 2 == 1) {
    if (size - 1 < sizeof(std::int32_t)) return 0;
    record.assign(data + 1, data + size);
  } else {
    std::vector<char> const fetched = Fetch(effect);
    record.assign(fetched.begin(), fetched.begin() + static_cast<long>(kAAX_ChunkHeaderSize));
    record.insert(record.end(), data + 1, data + size);
    std::int32_t const total = static_cast<std::int32_t>(record.size());
    std::memcpy(record.data(), &total, sizeof total);
  }
  // A copy of exactly the record's bytes, so that a read past them is caught.
  std::unique_ptr<char[]> const exact(new char[record.size()]);
  std::memcpy(exact.get(), record.data(), record.size());
  std::int32_t declared = 0;
  std::memcpy(&declared, exact.get(), sizeof declared);
  if (declared < 0 || static_cast<size_t>(declared) > record.size()) return 0;  // the host's promise

  std::string const before = State(effect);
  if (effect.SetChunk(kStateChunk, reinterpret_cast<AAX_SPlugInChunk const*>(exact.get())) != AAX_SUCCESS) {
    Check(State(effect) == before, "a refused chunk changes nothing");
    return 0;
  }
  std::vector<char> const written = Fetch(effect);
  std::string const state = State(effect);
  Check(
      effect.SetChunk(kStateChunk, reinterpret_cast<AAX_SPlugInChunk const*>(written.data())) == AAX_SUCCESS,
      "a fetched chunk is taken back");
  Check(State(effect) == state, "a fetched chunk gives the same state");
  Check(Fetch(effect) == written, "a fetched chunk fetches the same again");
  return 0;
}
