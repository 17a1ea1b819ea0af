// What the fuzz targets share: the check that stops a run when a reader
// breaks a promise, a reader of fuzz input, the in-memory object's byte form
// and a comparison of in-memory objects.
//
// Every target defines LLVMFuzzerTestOneInput. Built with the fuzzing engine
// it is a fuzzer; built with ReplayMain.cpp it replays the seed and regression
// inputs given on its command line (the CTest tests FuzzReplay.<target>).
#pragma once

#include <Omber/Serialization/MemDataObject.h>
#include <Omber/Serialization/XmlDataObject.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OmberFuzz {

using Bytes = std::vector<unsigned char>;

// Prints what failed and aborts, so that the engine or the replay test
// reports the input.
void Check(bool condition, char const* what);

// Takes typed values from the front of an input; past its end every value is
// zero or empty.
class CInput {
 public:
  CInput(uint8_t const* data, size_t size) : data_(data), size_(size) {}

  bool TakeBool() { return (TakeByte() & 1) != 0; }
  uint8_t TakeByte();
  int TakeInt();
  double TakeDouble();
  // Up to the next zero byte (dropped) or the end, at most `limit` bytes.
  std::string TakeText(size_t limit);
  // Whatever is left.
  Bytes TakeRest();

 private:
  uint8_t const* data_;
  size_t size_;
};

// The writers of the values CInput takes, for seed inputs.
void PutByte(Bytes& out, uint8_t value);
void PutInt(Bytes& out, int value);
void PutDouble(Bytes& out, double value);
void PutText(Bytes& out, std::string const& text);

// The XML text of a document; checks that it prints.
std::string XmlText(Omber::Serialization::CXmlDataObject const& document);

// A file of this process's own scratch folder (made on first use, removed at
// exit) holding `bytes`; its path.
std::string ScratchFile(char const* name, uint8_t const* data, size_t size);
// Points HOME and the XDG folders into the scratch folder, so that code
// reading the user's preferences and documents never touches the real ones.
void UseScratchHome();

// The object's byte form; checks that it was written whole.
Bytes ByteForm(Omber::Serialization::CMemDataObject const& object);
// Reads a byte form; false when it does not read.
bool ReadByteForm(uint8_t const* data, size_t size, Omber::Serialization::CMemDataObject& object);

// The same names with values of the same types and bytes, nested objects
// compared alike (an Object without nested object counts as an empty one).
// Reals compare by their bits, except that any NaN equals any NaN: a text
// form keeps no NaN payload. Texts compare up to their first zero byte,
// bools by truth, and None values always match: what a block holds beyond
// is no value.
bool SameContent(Omber::Serialization::CMemDataObject const& a,
                 Omber::Serialization::CMemDataObject const& b);

}  // namespace OmberFuzz
