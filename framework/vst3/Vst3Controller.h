/*
 * Declares the edit-controller side of the VST3 binary interface: the plain structs the host reads
 * parameters, units and program lists from, and the abstract interfaces both sides call through.
 * The host calls IEditController, IEditController2 and IUnitInfo on the plug-in. It passes the
 * plug-in an IComponentHandler through setComponentHandler, which the plug-in then calls to report
 * edits. Each interface is a table of virtual functions whose declaration order fixes its slot
 * numbers, and each carries a static iid that queryInterface matches. The static_asserts at the
 * end pin each struct's size and field offsets.
 */
#pragma once
// The edit-controller family: parameters, units and program lists, and the
// host's component handler.
#include "framework/vst3/Vst3Processing.h"

namespace vst3 {

using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32;

// Single-bit flags that are OR-ed together into ParameterInfo::flags; kCanAutomate | kIsList, for
// instance, gives 9.
enum ParameterFlags : int32 {
  kNoParameterFlags = 0,
  kCanAutomate = 1 << 0,
  kIsReadOnly = 1 << 1,
  kIsWrapAround = 1 << 2,
  kIsList = 1 << 3,
  kIsProgramChange = 1 << 15,
  kIsBypass = 1 << 16,
};

// Unit and program-list sentinels: the root unit has id 0, and -1 fills UnitInfo's parentUnitId or
// programListId when there is no parent or no program list.
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

// Filled by getParameterInfo for one index. Each String128 takes 256 bytes, so title starts at 4
// right after id and flags ends the record at 792; defaultNormalizedValue falls on offset 776,
// already 8-aligned, so no padding is needed before it.
struct ParameterInfo {
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};

class IPlugView;  // the editor view (Vst3PlugView.h)

// Implemented by the host and handed in through setComponentHandler. Under the VST3 convention one
// user gesture is a beginEdit, any number of performEdit calls with normalized values, then
// endEdit for the same id.
class IComponentHandler : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API beginEdit(ParamID id) = 0;
  virtual tresult TORVA_VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult TORVA_VST3_API endEdit(ParamID id) = 0;
  virtual tresult TORVA_VST3_API restartComponent(int32 flags) = 0;
  static constexpr Uid iid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

class IComponentHandler2 : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API setDirty(TBool state) = 0;
  virtual tresult TORVA_VST3_API requestOpenEditor(FIDString name) = 0;
  virtual tresult TORVA_VST3_API startGroupEdit() = 0;
  virtual tresult TORVA_VST3_API finishGroupEdit() = 0;
  static constexpr Uid iid = MakeUid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

// Slots 6 and 7 carry the controller's own state. They are separate
// functions from the component's setState/getState, so they get their own
// C++ names here (names are not part of the binary interface).
class IEditController : public IPluginBase {
 public:
  // These slots follow IPluginBase's in declaration order; moving any declaration in this class
  // shifts every later slot and breaks the binary interface with the host.
  virtual tresult TORVA_VST3_API setComponentState(IBStream* state) = 0;
  virtual tresult TORVA_VST3_API setEditorState(IBStream* state) = 0;
  virtual tresult TORVA_VST3_API getEditorState(IBStream* state) = 0;
  virtual int32 TORVA_VST3_API getParameterCount() = 0;
  virtual tresult TORVA_VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // A String128 argument decays to a TChar pointer: the callee writes into the caller's 128-unit
  // buffer.
  virtual tresult TORVA_VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                       String128 string) = 0;
  virtual tresult TORVA_VST3_API getParamValueByString(ParamID id, TChar* string,
                                                       ParamValue& valueNormalized) = 0;
  virtual ParamValue TORVA_VST3_API normalizedParamToPlain(ParamID id,
                                                           ParamValue valueNormalized) = 0;
  virtual ParamValue TORVA_VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue TORVA_VST3_API getParamNormalized(ParamID id) = 0;
  virtual tresult TORVA_VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult TORVA_VST3_API setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* TORVA_VST3_API createView(FIDString name) = 0;
  static constexpr Uid iid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

class IEditController2 : public FUnknown {
 public:
  virtual tresult TORVA_VST3_API setKnobMode(KnobMode mode) = 0;
  virtual tresult TORVA_VST3_API openHelp(TBool onlyCheck) = 0;
  virtual tresult TORVA_VST3_API openAboutBox(TBool onlyCheck) = 0;
  static constexpr Uid iid = MakeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

// Units and program lists are reached by index, from 0 up to the matching count minus one;
// programs are named by list id and program index.
class IUnitInfo : public FUnknown {
 public:
  virtual int32 TORVA_VST3_API getUnitCount() = 0;
  virtual tresult TORVA_VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 TORVA_VST3_API getProgramListCount() = 0;
  virtual tresult TORVA_VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult TORVA_VST3_API getProgramName(ProgramListID listId, int32 programIndex,
                                                String128 name) = 0;
  virtual tresult TORVA_VST3_API getProgramInfo(ProgramListID listId, int32 programIndex,
                                                CString attributeId, String128 attributeValue) = 0;
  virtual tresult TORVA_VST3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult TORVA_VST3_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                     int16 midiPitch, String128 name) = 0;
  virtual UnitID TORVA_VST3_API getSelectedUnit() = 0;
  virtual tresult TORVA_VST3_API selectUnit(UnitID unitId) = 0;
  virtual tresult TORVA_VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                              int32 channel, UnitID& unitId) = 0;
  virtual tresult TORVA_VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                    IBStream* data) = 0;
  static constexpr Uid iid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

// Declared for its id only: a combined component never offers it, so that no
// host connects the object to itself.
class IConnectionPoint : public FUnknown {
 public:
  // With only the id and no methods, the type can name the interface in queryInterface checks but
  // cannot be called through.
  static constexpr Uid iid = MakeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// ---- Layout checks (identical on both targets) ----
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8, "ParameterInfo");
// Each String128 field spans 256 bytes: 4 + 256 = 260, 260 + 256 = 516, 516 + 256 = 772.
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
                  offsetof(ParameterInfo, units) == 516 &&
                  offsetof(ParameterInfo, stepCount) == 772 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
                  offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788,
              "ParameterInfo fields");
// UnitInfo has id and parentUnitId (8 bytes) before its 256-byte name, so programListId lands at
// 264; ProgramListInfo has one id before its name, so programCount lands at 260.
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264, "UnitInfo");
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260,
              "ProgramListInfo");

}  // namespace vst3
