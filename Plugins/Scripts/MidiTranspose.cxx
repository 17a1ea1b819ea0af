/* MIDI transposer: notes moved by a number of semitones; notes that would
   leave the MIDI range are dropped, every other event passes unchanged.
   Audio passes through untouched. */
string name = "MIDI Transposer";
string description = "Moves notes by semitones";
string author = "Example scripts";

array<double> inputParameters(1);
array<string> inputParametersNames = {"Transpose"};
array<string> inputParametersUnits = {"st"};
array<double> inputParametersMin = {-24};
array<double> inputParametersMax = {24};
array<double> inputParametersDefault = {0};
array<int> inputParametersSteps = {49};
array<string> inputParametersFormats = {".0"};

void processBlock(BlockData& data) {
  const int semitones = int(floor(data.beginParamValues[0] + 0.5));
  MidiEvent event;
  for (uint i = 0; i < data.inputMidiEvents.length; i++) {
    event = data.inputMidiEvents[i];
    const uint8 kind = event.byte0 & 0xF0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0) {
      const int note = int(event.byte1) + semitones;
      if (note < 0 || note > 127)
        continue;
      event.byte1 = uint8(note);
    }
    data.outputMidiEvents.push(event);
  }
}
