#pragma once

// Whether the effect takes or sends MIDI (a VST2 host is asked for it).
enum class MidiUse { NotUsed, InAndOut };
// How a host that asks stores the effect: by its parameter values, or as a
// chunk the effect writes.
enum class StateStorage { ParameterValues, Chunk };
// What a host files the plug-in under.
enum class PluginRole { Effect, Instrument };

// What the core builds for an effect, beside its identity: the legal channel
// configurations, the parameter and preset lists, and what the effect takes
// part in. The effect declares it once and hands it through its binding to
// IFxBase, which keeps no pointer into it.
struct PluginShape {
  // Tokens "<inputs>-<outputs>" separated by one space, e.g. "1-1 2-2".
  const char* channelConfig;
  int numParams;
  int numPresets;
  MidiUse doesMidi;
  StateStorage doesStateChunks;
  PluginRole isInstrument;
};
