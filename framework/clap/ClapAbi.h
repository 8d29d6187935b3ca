/*
 * Defines, with C linkage, the records a CLAP host and this plug-in exchange: tables of function
 * pointers, plain data records, and the id strings and flag constants they carry. A host reaches
 * the plug-in through clap_plugin_entry. Its get_factory yields the clap_plugin_factory, which
 * makes clap_plugin instances, and each instance and the host answer get_extension with a table
 * picked by an id string from the clap namespace. Every callback receives its own table as its
 * first argument, so per-object state travels in plugin_data, host_data or ctx. The static_asserts
 * check each size and offset at compile time.
 */
#pragma once
// The part of the CLAP binary interface this plug-in and its test host use:
// plain C records of data and function pointers, identifier strings and
// constants, declared here by hand.
//
// Every record has natural C layout, identical on x86-64 Windows and Linux
// (only clap_xwnd differs in width, inside a union that does not). The
// asserts below pin every size and offset a host depends on. No #pragma pack
// may be in force where this header is included.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Placed inside every function-pointer type below: __cdecl on Windows and nothing elsewhere, so
// each callback type names one calling convention on the system being built.
#define TORVA_CLAP_API __cdecl
#else
#define TORVA_CLAP_API
#endif

extern "C" {

// Thirty-two bits for parameter, port, configuration and timer ids; kInvalidId, the all-ones
// value, is kept apart from real ids.
typedef uint32_t clap_id;
// Signed 32 bits returned by process; the values named here are kProcessError (0) and
// kProcessContinue (1).
typedef int32_t clap_process_status;
// An X11 window id: 8 bytes on Linux, 4 on Windows (where no host uses it).
typedef unsigned long clap_xwnd;

// ---------------------------------------------------------------- basics

struct clap_version {
  // Three uint32s make 12 bytes aligned to 4, so in each record that starts with a clap_version
  // the next pointer lands at offset 16, after 4 bytes of padding.
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
};

// Declared ahead so the entry, factory, plugin and host tables can name each other through
// pointers before their bodies appear.
struct clap_host;
struct clap_plugin;
struct clap_plugin_descriptor;

// get_factory returns an untyped pointer that the caller casts to the record its id names
// (clap_plugin_factory for kPluginFactoryId); init receives the plug-in's path as a C string.
struct clap_plugin_entry {
  clap_version clap_version;
  bool(TORVA_CLAP_API* init)(const char* plugin_path);
  void(TORVA_CLAP_API* deinit)(void);
  const void*(TORVA_CLAP_API* get_factory)(const char* factory_id);
};

// Every call takes the factory itself; get_plugin_descriptor is indexed from 0 to
// get_plugin_count() − 1, and create_plugin chooses by a descriptor's id string and receives the
// host the new instance will call.
struct clap_plugin_factory {
  uint32_t(TORVA_CLAP_API* get_plugin_count)(const clap_plugin_factory* factory);
  const clap_plugin_descriptor*(TORVA_CLAP_API* get_plugin_descriptor)(
      const clap_plugin_factory* factory, uint32_t index);
  const clap_plugin*(TORVA_CLAP_API* create_plugin)(const clap_plugin_factory* factory,
                                                    const clap_host* host, const char* plugin_id);
};

// Nine pointers follow the version; features is a pointer to an array of string pointers, not the
// strings themselves.
struct clap_plugin_descriptor {
  clap_version clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;
};

struct clap_process;

// One instance's table. Each callback gets this record back as plugin, so plugin_data is where the
// plug-in reaches its own object; get_extension answers a kExt* id with an untyped pointer to be
// cast to that extension's table.
struct clap_plugin {
  const clap_plugin_descriptor* desc;
  void* plugin_data;
  bool(TORVA_CLAP_API* init)(const clap_plugin* plugin);
  void(TORVA_CLAP_API* destroy)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* activate)(const clap_plugin* plugin, double sample_rate,
                                 uint32_t min_frames_count, uint32_t max_frames_count);
  void(TORVA_CLAP_API* deactivate)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* start_processing)(const clap_plugin* plugin);
  void(TORVA_CLAP_API* stop_processing)(const clap_plugin* plugin);
  void(TORVA_CLAP_API* reset)(const clap_plugin* plugin);
  clap_process_status(TORVA_CLAP_API* process)(const clap_plugin* plugin,
                                               const clap_process* process);
  const void*(TORVA_CLAP_API* get_extension)(const clap_plugin* plugin, const char* id);
  void(TORVA_CLAP_API* on_main_thread)(const clap_plugin* plugin);
};

// The host's table, passed to create_plugin. host_data belongs to the host, and get_extension,
// like the plug-in's, answers an id string with an untyped table pointer.
struct clap_host {
  clap_version clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  const void*(TORVA_CLAP_API* get_extension)(const clap_host* host, const char* extension_id);
  void(TORVA_CLAP_API* request_restart)(const clap_host* host);
  void(TORVA_CLAP_API* request_process)(const clap_host* host);
  void(TORVA_CLAP_API* request_callback)(const clap_host* host);
};

// ---------------------------------------------------------------- events

struct clap_event_header {
  // Begins every event: type, read within the space named by space_id (kCoreEventSpaceId with
  // kEventParamValue, for one), says which record follows, and size counts the whole record's
  // bytes, so a reader can check it before casting.
  uint32_t size;
  uint32_t time;
  uint16_t space_id;
  uint16_t type;
  uint32_t flags;
};

// The header, then a parameter id and its new value; the fields between narrow which note, port,
// channel or key the change is for.
struct clap_event_param_value {
  clap_event_header header;
  clap_id param_id;
  void* cookie;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double value;
};

// The header and one id with no 8-byte member, so the record stays 4-aligned at 20 bytes;
// kEventParamGestureBegin and kEventParamGestureEnd are the type values named for it.
struct clap_event_param_gesture {
  clap_event_header header;
  clap_id param_id;
};

// Read only through its own callbacks: size gives the count, and get returns the header at an
// index from 0 to size − 1; ctx belongs to whoever owns the list.
struct clap_input_events {
  void* ctx;
  uint32_t(TORVA_CLAP_API* size)(const clap_input_events* list);
  const clap_event_header*(TORVA_CLAP_API* get)(const clap_input_events* list, uint32_t index);
};

// try_push reports whether the list accepted the event, which is passed by its header.
struct clap_output_events {
  void* ctx;
  bool(TORVA_CLAP_API* try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---------------------------------------------------------------- process

struct clap_audio_buffer {
  // data32 and data64 each point to an array of per-channel sample pointers, in float and in
  // double; constant_mask is 64 bits wide.
  float** data32;
  double** data64;
  uint32_t channel_count;
  uint32_t latency;
  uint64_t constant_mask;
};

struct clap_event_transport;

// One block: frames_count frames through the input and output buffer arrays, whose lengths are the
// two counts, with that block's incoming events in in_events and outgoing ones in out_events.
struct clap_process {
  int64_t steady_time;
  uint32_t frames_count;
  const clap_event_transport* transport;
  const clap_audio_buffer* audio_inputs;
  clap_audio_buffer* audio_outputs;
  uint32_t audio_inputs_count;
  uint32_t audio_outputs_count;
  const clap_input_events* in_events;
  const clap_output_events* out_events;
};

// ---------------------------------------------------------------- ports

struct clap_audio_port_info {
  // flags combine kAudioPortIsMain and kAudioPortSupports64Bits; port_type is a string such as
  // kPortMono or kPortStereo, and name is storage inside the record that get fills.
  clap_id id;
  char name[256];
  uint32_t flags;
  uint32_t channel_count;
  const char* port_type;
  clap_id in_place_pair;
};

struct clap_plugin_audio_ports {
  uint32_t(TORVA_CLAP_API* count)(const clap_plugin* plugin, bool is_input);
  bool(TORVA_CLAP_API* get)(const clap_plugin* plugin, uint32_t index, bool is_input,
                            clap_audio_port_info* info);
};

// A whole port layout under one id, listed by clap_plugin_audio_ports_config and chosen with its
// select.
struct clap_audio_ports_config {
  clap_id id;
  char name[256];
  uint32_t input_port_count;
  uint32_t output_port_count;
  bool has_main_input;
  uint32_t main_input_channel_count;
  const char* main_input_port_type;
  bool has_main_output;
  uint32_t main_output_channel_count;
  const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config {
  uint32_t(TORVA_CLAP_API* count)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* get)(const clap_plugin* plugin, uint32_t index,
                            clap_audio_ports_config* config);
  bool(TORVA_CLAP_API* select)(const clap_plugin* plugin, clap_id config_id);
};

// Port info for any configuration named by id, not only the current one.
struct clap_plugin_audio_ports_config_info {
  clap_id(TORVA_CLAP_API* current_config)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* get)(const clap_plugin* plugin, clap_id config_id, uint32_t port_index,
                            bool is_input, clap_audio_port_info* info);
};

// ---------------------------------------------------------------- params

struct clap_param_info {
  // flags combine the kParamIs* bits; name and module are char arrays inside the record, so the
  // caller supplies the storage and get_info fills it.
  clap_id id;
  uint32_t flags;
  void* cookie;
  char name[256];
  char module[1024];
  double min_value;
  double max_value;
  double default_value;
};

// flush takes an input and an output event list, as process does, but no audio.
struct clap_plugin_params {
  uint32_t(TORVA_CLAP_API* count)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* get_info)(const clap_plugin* plugin, uint32_t param_index,
                                 clap_param_info* param_info);
  bool(TORVA_CLAP_API* get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
  bool(TORVA_CLAP_API* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value,
                                      char* out_buffer, uint32_t out_buffer_capacity);
  bool(TORVA_CLAP_API* text_to_value)(const clap_plugin* plugin, clap_id param_id,
                                      const char* param_value_text, double* out_value);
  void(TORVA_CLAP_API* flush)(const clap_plugin* plugin, const clap_input_events* in,
                              const clap_output_events* out);
};

// rescan takes flag bits such as kParamRescanValues; request_flush asks the host to call the
// plug-in's flush.
struct clap_host_params {
  void(TORVA_CLAP_API* rescan)(const clap_host* host, uint32_t flags);
  void(TORVA_CLAP_API* clear)(const clap_host* host, clap_id param_id, uint32_t flags);
  void(TORVA_CLAP_API* request_flush)(const clap_host* host);
};

// ---------------------------------------------------------------- state

struct clap_istream {
  // read returns a signed 64-bit count against an unsigned requested size; ctx belongs to the
  // stream's owner.
  void* ctx;
  int64_t(TORVA_CLAP_API* read)(const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream {
  void* ctx;
  int64_t(TORVA_CLAP_API* write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};

struct clap_plugin_state {
  bool(TORVA_CLAP_API* save)(const clap_plugin* plugin, const clap_ostream* stream);
  bool(TORVA_CLAP_API* load)(const clap_plugin* plugin, const clap_istream* stream);
};

// ---------------------------------------------------------------- latency, tail

struct clap_plugin_latency {
  // Each table holds one function that returns a count.
  uint32_t(TORVA_CLAP_API* get)(const clap_plugin* plugin);
};

struct clap_plugin_tail {
  uint32_t(TORVA_CLAP_API* get)(const clap_plugin* plugin);
};

// ---------------------------------------------------------------- gui

struct clap_window {
  // api names which union member holds the window, kWindowApiWin32 the win32 handle and
  // kWindowApiX11 the x11 id; every member begins at offset 8.
  const char* api;
  union {
    void* cocoa;
    void* uikit;
    clap_xwnd x11;
    void* win32;
    void* ptr;
  };
};

// Three one-byte flags, then two uint32 for the aspect ratio.
struct clap_gui_resize_hints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  uint32_t aspect_ratio_width;
  uint32_t aspect_ratio_height;
};

// Fifteen function pointers in this fixed order; create takes one of the window api strings, and
// set_parent takes a clap_window.
struct clap_plugin_gui {
  bool(TORVA_CLAP_API* is_api_supported)(const clap_plugin* plugin, const char* api,
                                         bool is_floating);
  bool(TORVA_CLAP_API* get_preferred_api)(const clap_plugin* plugin, const char** api,
                                          bool* is_floating);
  bool(TORVA_CLAP_API* create)(const clap_plugin* plugin, const char* api, bool is_floating);
  void(TORVA_CLAP_API* destroy)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* set_scale)(const clap_plugin* plugin, double scale);
  bool(TORVA_CLAP_API* get_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
  bool(TORVA_CLAP_API* can_resize)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
  bool(TORVA_CLAP_API* adjust_size)(const clap_plugin* plugin, uint32_t* width, uint32_t* height);
  bool(TORVA_CLAP_API* set_size)(const clap_plugin* plugin, uint32_t width, uint32_t height);
  bool(TORVA_CLAP_API* set_parent)(const clap_plugin* plugin, const clap_window* window);
  bool(TORVA_CLAP_API* set_transient)(const clap_plugin* plugin, const clap_window* window);
  void(TORVA_CLAP_API* suggest_title)(const clap_plugin* plugin, const char* title);
  bool(TORVA_CLAP_API* show)(const clap_plugin* plugin);
  bool(TORVA_CLAP_API* hide)(const clap_plugin* plugin);
};

// The host side of an editor: resizing, showing, hiding, and closed, whose flag tells whether the
// editor was destroyed.
struct clap_host_gui {
  void(TORVA_CLAP_API* resize_hints_changed)(const clap_host* host);
  bool(TORVA_CLAP_API* request_resize)(const clap_host* host, uint32_t width, uint32_t height);
  bool(TORVA_CLAP_API* request_show)(const clap_host* host);
  bool(TORVA_CLAP_API* request_hide)(const clap_host* host);
  void(TORVA_CLAP_API* closed)(const clap_host* host, bool was_destroyed);
};

struct clap_plugin_timer_support {
  void(TORVA_CLAP_API* on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

// register_timer writes the new id through timer_id, and period_ms is in milliseconds; ticks reach
// the plug-in through clap_plugin_timer_support::on_timer with that id.
struct clap_host_timer_support {
  bool(TORVA_CLAP_API* register_timer)(const clap_host* host, uint32_t period_ms,
                                       clap_id* timer_id);
  bool(TORVA_CLAP_API* unregister_timer)(const clap_host* host, clap_id timer_id);
};

struct clap_plugin_posix_fd_support {
  void(TORVA_CLAP_API* on_fd)(const clap_plugin* plugin, int fd, uint32_t flags);
};

// flags take bits such as kPosixFdRead; readiness reaches the plug-in through
// clap_plugin_posix_fd_support::on_fd.
struct clap_host_posix_fd_support {
  bool(TORVA_CLAP_API* register_fd)(const clap_host* host, int fd, uint32_t flags);
  bool(TORVA_CLAP_API* modify_fd)(const clap_host* host, int fd, uint32_t flags);
  bool(TORVA_CLAP_API* unregister_fd)(const clap_host* host, int fd);
};

// Each function asks the host whether the calling thread is its main or its audio thread.
struct clap_host_thread_check {
  bool(TORVA_CLAP_API* is_main_thread)(const clap_host* host);
  bool(TORVA_CLAP_API* is_audio_thread)(const clap_host* host);
};

}  // extern "C"

// ---------------------------------------------------------------- layout

static_assert(sizeof(bool) == 1, "CLAP passes bool as one byte");
// The version record packs as 0, 4 and 8 with no padding, since every field is a uint32.
static_assert(sizeof(clap_version) == 12 && alignof(clap_version) == 4, "clap_version");
static_assert(offsetof(clap_version, minor) == 4 && offsetof(clap_version, revision) == 8, "");
// 12 bytes of version plus 4 of padding put init at 16, then two more pointers: 16 + 3·8 = 40.
static_assert(sizeof(clap_plugin_entry) == 40, "clap_plugin_entry");
static_assert(offsetof(clap_plugin_entry, init) == 16 &&
                  offsetof(clap_plugin_entry, deinit) == 24 &&
                  offsetof(clap_plugin_entry, get_factory) == 32,
              "clap_plugin_entry");
static_assert(sizeof(clap_plugin_factory) == 24, "clap_plugin_factory");
static_assert(offsetof(clap_plugin_factory, create_plugin) == 16, "clap_plugin_factory");
// 16 + 9 pointers·8 = 88, with id first at 16 and features last at 80.
static_assert(sizeof(clap_plugin_descriptor) == 88, "clap_plugin_descriptor");
static_assert(offsetof(clap_plugin_descriptor, id) == 16 &&
                  offsetof(clap_plugin_descriptor, name) == 24 &&
                  offsetof(clap_plugin_descriptor, vendor) == 32 &&
                  offsetof(clap_plugin_descriptor, url) == 40 &&
                  offsetof(clap_plugin_descriptor, manual_url) == 48 &&
                  offsetof(clap_plugin_descriptor, support_url) == 56 &&
                  offsetof(clap_plugin_descriptor, version) == 64 &&
                  offsetof(clap_plugin_descriptor, description) == 72 &&
                  offsetof(clap_plugin_descriptor, features) == 80,
              "clap_plugin_descriptor");
// Twelve pointers, desc at 0 through on_main_thread at 88: 12·8 = 96.
static_assert(sizeof(clap_plugin) == 96, "clap_plugin");
static_assert(offsetof(clap_plugin, plugin_data) == 8 && offsetof(clap_plugin, init) == 16 &&
                  offsetof(clap_plugin, destroy) == 24 && offsetof(clap_plugin, activate) == 32 &&
                  offsetof(clap_plugin, deactivate) == 40 &&
                  offsetof(clap_plugin, start_processing) == 48 &&
                  offsetof(clap_plugin, stop_processing) == 56 &&
                  offsetof(clap_plugin, reset) == 64 && offsetof(clap_plugin, process) == 72 &&
                  offsetof(clap_plugin, get_extension) == 80 &&
                  offsetof(clap_plugin, on_main_thread) == 88,
              "clap_plugin");
// Version and padding take 16 bytes, then nine pointers, host_data at 16 through request_callback
// at 80: 88 in all.
static_assert(sizeof(clap_host) == 88, "clap_host");
static_assert(offsetof(clap_host, host_data) == 16 && offsetof(clap_host, name) == 24 &&
                  offsetof(clap_host, vendor) == 32 && offsetof(clap_host, url) == 40 &&
                  offsetof(clap_host, version) == 48 && offsetof(clap_host, get_extension) == 56 &&
                  offsetof(clap_host, request_restart) == 64 &&
                  offsetof(clap_host, request_process) == 72 &&
                  offsetof(clap_host, request_callback) == 80,
              "clap_host");
// 4 + 4 + 2 + 2 + 4 = 16 with no padding; alignment 4, as no member is wider.
static_assert(sizeof(clap_event_header) == 16 && alignof(clap_event_header) == 4, "header");
static_assert(offsetof(clap_event_header, time) == 4 &&
                  offsetof(clap_event_header, space_id) == 8 &&
                  offsetof(clap_event_header, type) == 10 &&
                  offsetof(clap_event_header, flags) == 12,
              "clap_event_header");
// The header ends at 16 and param_id at 20; cookie is 8-aligned at 24, the three int16s sit at 36,
// 38 and 40, and value is padded up to 48, so 48 + 8 = 56.
static_assert(sizeof(clap_event_param_value) == 56, "clap_event_param_value");
static_assert(offsetof(clap_event_param_value, param_id) == 16 &&
                  offsetof(clap_event_param_value, cookie) == 24 &&
                  offsetof(clap_event_param_value, note_id) == 32 &&
                  offsetof(clap_event_param_value, port_index) == 36 &&
                  offsetof(clap_event_param_value, channel) == 38 &&
                  offsetof(clap_event_param_value, key) == 40 &&
                  offsetof(clap_event_param_value, value) == 48,
              "clap_event_param_value");
// 16 bytes of header plus a 4-byte id; no 8-byte member, so no tail padding.
static_assert(sizeof(clap_event_param_gesture) == 20 && alignof(clap_event_param_gesture) == 4 &&
                  offsetof(clap_event_param_gesture, param_id) == 16,
              "clap_event_param_gesture");
static_assert(sizeof(clap_input_events) == 24 && offsetof(clap_input_events, size) == 8 &&
                  offsetof(clap_input_events, get) == 16,
              "clap_input_events");
static_assert(sizeof(clap_output_events) == 16 && offsetof(clap_output_events, try_push) == 8,
              "clap_output_events");
// Two pointers to 16, channel_count and latency at 16 and 20, the 64-bit mask at 24: 32 bytes with
// no padding.
static_assert(sizeof(clap_audio_buffer) == 32, "clap_audio_buffer");
static_assert(offsetof(clap_audio_buffer, data64) == 8 &&
                  offsetof(clap_audio_buffer, channel_count) == 16 &&
                  offsetof(clap_audio_buffer, latency) == 20 &&
                  offsetof(clap_audio_buffer, constant_mask) == 24,
              "clap_audio_buffer");
// steady_time takes 8, frames_count ends at 12, padding takes transport to 16, the two counts
// share 40 to 48, and out_events ends at 64.
static_assert(sizeof(clap_process) == 64, "clap_process");
static_assert(offsetof(clap_process, frames_count) == 8 &&
                  offsetof(clap_process, transport) == 16 &&
                  offsetof(clap_process, audio_inputs) == 24 &&
                  offsetof(clap_process, audio_outputs) == 32 &&
                  offsetof(clap_process, audio_inputs_count) == 40 &&
                  offsetof(clap_process, audio_outputs_count) == 44 &&
                  offsetof(clap_process, in_events) == 48 &&
                  offsetof(clap_process, out_events) == 56,
              "clap_process");
// id 4 + name 256 = 260 for flags, then 264 for channel_count; port_type is padded to 272,
// in_place_pair sits at 280, and tail padding rounds 284 up to 288.
static_assert(sizeof(clap_audio_port_info) == 288, "clap_audio_port_info");
static_assert(offsetof(clap_audio_port_info, name) == 4 &&
                  offsetof(clap_audio_port_info, flags) == 260 &&
                  offsetof(clap_audio_port_info, channel_count) == 264 &&
                  offsetof(clap_audio_port_info, port_type) == 272 &&
                  offsetof(clap_audio_port_info, in_place_pair) == 280,
              "clap_audio_port_info");
static_assert(sizeof(clap_plugin_audio_ports) == 16, "clap_plugin_audio_ports");
// After name, the counts sit at 260 and 264 and the bool at 268; padding puts
// main_input_channel_count at 272 and the pointer at 280, the second bool at 288 pads to 292, and
// the last pointer at 296 ends at 304.
static_assert(sizeof(clap_audio_ports_config) == 304, "clap_audio_ports_config");
static_assert(offsetof(clap_audio_ports_config, input_port_count) == 260 &&
                  offsetof(clap_audio_ports_config, output_port_count) == 264 &&
                  offsetof(clap_audio_ports_config, has_main_input) == 268 &&
                  offsetof(clap_audio_ports_config, main_input_channel_count) == 272 &&
                  offsetof(clap_audio_ports_config, main_input_port_type) == 280 &&
                  offsetof(clap_audio_ports_config, has_main_output) == 288 &&
                  offsetof(clap_audio_ports_config, main_output_channel_count) == 292 &&
                  offsetof(clap_audio_ports_config, main_output_port_type) == 296,
              "clap_audio_ports_config");
static_assert(sizeof(clap_plugin_audio_ports_config) == 24, "clap_plugin_audio_ports_config");
static_assert(sizeof(clap_plugin_audio_ports_config_info) == 16, "config info");
// id and flags take 8 and cookie ends at 16; name's 256 bytes end at 272 and module's 1024 at
// 1296, then three doubles: 1296 + 24 = 1320.
static_assert(sizeof(clap_param_info) == 1320, "clap_param_info");
static_assert(offsetof(clap_param_info, flags) == 4 && offsetof(clap_param_info, cookie) == 8 &&
                  offsetof(clap_param_info, name) == 16 &&
                  offsetof(clap_param_info, module) == 272 &&
                  offsetof(clap_param_info, min_value) == 1296 &&
                  offsetof(clap_param_info, max_value) == 1304 &&
                  offsetof(clap_param_info, default_value) == 1312,
              "clap_param_info");
static_assert(sizeof(clap_plugin_params) == 48 && offsetof(clap_plugin_params, flush) == 40,
              "clap_plugin_params");
static_assert(sizeof(clap_host_params) == 24 && offsetof(clap_host_params, request_flush) == 16,
              "clap_host_params");
static_assert(sizeof(clap_istream) == 16 && offsetof(clap_istream, read) == 8, "clap_istream");
static_assert(sizeof(clap_ostream) == 16 && offsetof(clap_ostream, write) == 8, "clap_ostream");
static_assert(sizeof(clap_plugin_state) == 16, "clap_plugin_state");
static_assert(sizeof(clap_plugin_latency) == 8 && sizeof(clap_plugin_tail) == 8, "one slot each");
// On Windows clap_xwnd is 4 bytes, but the union holds pointers, so it is 8 wide on both systems:
// api 8 + union 8 = 16.
static_assert(sizeof(clap_window) == 16 && offsetof(clap_window, x11) == 8 &&
                  offsetof(clap_window, win32) == 8,
              "clap_window");
// The three bools take bytes 0 to 2, one byte of padding aligns the uint32s to 4 and 8, and the
// total is 12.
static_assert(sizeof(clap_gui_resize_hints) == 12 &&
                  offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4 &&
                  offsetof(clap_gui_resize_hints, aspect_ratio_height) == 8,
              "clap_gui_resize_hints");
// Fifteen pointers: 15·8 = 120, with set_scale fifth at 32 and hide last at 112.
static_assert(sizeof(clap_plugin_gui) == 120, "clap_plugin_gui");
static_assert(sizeof(clap_host_gui) == 40 && offsetof(clap_host_gui, request_resize) == 8 &&
                  offsetof(clap_host_gui, closed) == 32,
              "clap_host_gui");
static_assert(offsetof(clap_plugin_gui, set_scale) == 32 &&
                  offsetof(clap_plugin_gui, get_size) == 40 &&
                  offsetof(clap_plugin_gui, set_parent) == 80 &&
                  offsetof(clap_plugin_gui, show) == 104 && offsetof(clap_plugin_gui, hide) == 112,
              "clap_plugin_gui");
static_assert(sizeof(clap_plugin_timer_support) == 8 && sizeof(clap_host_timer_support) == 16,
              "timer support");
static_assert(sizeof(clap_plugin_posix_fd_support) == 8 && sizeof(clap_host_posix_fd_support) == 24,
              "posix fd support");
static_assert(sizeof(clap_host_thread_check) == 16, "clap_host_thread_check");

// ---------------------------------------------------------------- constants

namespace clap {

// The version this header declares, for the clap_version fields of the entry and descriptor.
constexpr clap_version kVersion = {1, 2, 10};
// All bits set, the largest clap_id.
constexpr clap_id kInvalidId = 0xFFFFFFFFu;

// The id a host passes to clap_plugin_entry::get_factory for a clap_plugin_factory.
constexpr char kPluginFactoryId[] = "clap.plugin-factory";

// Extension ids, compared as strings by get_extension.
constexpr char kExtAudioPorts[] = "clap.audio-ports";
constexpr char kExtAudioPortsConfig[] = "clap.audio-ports-config";
// Two spellings for the config-info extension; as ids are compared as whole strings, each spelling
// has to be matched on its own.
constexpr char kExtAudioPortsConfigInfo[] = "clap.audio-ports-config-info/1";
constexpr char kExtAudioPortsConfigInfoCompat[] = "clap.audio-ports-config-info/draft-0";
constexpr char kExtParams[] = "clap.params";
constexpr char kExtState[] = "clap.state";
constexpr char kExtLatency[] = "clap.latency";
constexpr char kExtTail[] = "clap.tail";
constexpr char kExtGui[] = "clap.gui";
constexpr char kExtTimerSupport[] = "clap.timer-support";
constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";
constexpr char kExtThreadCheck[] = "clap.thread-check";

// Values for the port_type strings of port info and port configurations.
constexpr char kPortMono[] = "mono";
constexpr char kPortStereo[] = "stereo";
// Values for clap_window::api and the api arguments of clap_plugin_gui.
constexpr char kWindowApiWin32[] = "win32";
constexpr char kWindowApiX11[] = "x11";
// The one embedded-window kind an editor offers on the system it is built for.
#if defined(_WIN32)
constexpr const char* kWindowApiThisSystem = kWindowApiWin32;
#else
constexpr const char* kWindowApiThisSystem = kWindowApiX11;
#endif

// The clap_process_status values process returns.
constexpr clap_process_status kProcessError = 0;
constexpr clap_process_status kProcessContinue = 1;

// The event space and the type values for clap_event_header, read together.
constexpr uint16_t kCoreEventSpaceId = 0;
constexpr uint16_t kEventParamValue = 5;
constexpr uint16_t kEventParamMod = 6;
constexpr uint16_t kEventParamGestureBegin = 7;
constexpr uint16_t kEventParamGestureEnd = 8;
// A bit of clap_event_header::flags.
constexpr uint32_t kEventIsLive = 1;

// Bits of clap_audio_port_info::flags, combined with |.
constexpr uint32_t kAudioPortIsMain = 1;
constexpr uint32_t kAudioPortSupports64Bits = 2;

// Bits of clap_param_info::flags: bits 0, 4 and 5; the bits between are not named here.
constexpr uint32_t kParamIsStepped = 1;
constexpr uint32_t kParamIsBypass = 16;
constexpr uint32_t kParamIsAutomatable = 32;
// A bit for the flags argument of clap_host_params::rescan.
constexpr uint32_t kParamRescanValues = 1;

// A bit for the flags of the posix fd calls.
constexpr uint32_t kPosixFdRead = 1;

// Any 1.x is compatible; 0.x were pre-releases.
constexpr bool VersionIsCompatible(const clap_version& v) { return v.major >= 1; }

}  // namespace clap
