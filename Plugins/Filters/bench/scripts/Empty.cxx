// An empty script: the filter copies audio and passes MIDI through.
string name = "Empty";
