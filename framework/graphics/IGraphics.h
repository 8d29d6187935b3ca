#pragma once
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/graphics/ImageCache.h"
#include "framework/plugbase/IEditorLink.h"

class IControl;
class IFxBase;
class PIX_IBitmap;
class PIX_SysBitmap;
class PIX_BitmapBand;
class PIX_CachedFont;
struct IParamRecord;
struct PopupMenu;

// How RedrawRect chooses what to paint.
enum class RedrawMode {
  // Every visible control overlapping the painted area (the default).
  Strict,
  // Control 0 and everything when the backdrop is dirty; otherwise each dirty
  // control with whatever overlaps it.
  NonStrict,
};

// Whether the editor draws its resize grip (window backends do; an editor
// drawn for a picture does not).
enum class GripShown { No, Yes };

// What AskForFile asks the user for.
enum class FileAction { Open, Save };

// The platform-independent editor: the ordered control list (index 0 is the
// backdrop), the drawing surface they paint into, the process-wide image
// cache, the redraw pipeline, mouse and key routing, and parameter values in
// both directions. A window backend derives from it and overrides the
// operations marked "backend"; their defaults here are the failure results,
// which is what the off-screen editor (IGraphicsOffscreen) answers.
//
// Threads: everything runs on the editor's thread (the host's user-interface
// thread that owns the window, or the thread driving an off-screen editor),
// except SetControlFromPlugin, which host threads call with the plug-in's
// processing lock held while the editor's thread may be drawing (controls
// make that safe, see IControl), and construction, which runs on the
// effect's constructor thread under the module's creation lock. The editor
// takes no lock of its own; the image cache has its own.
//
// Scale: the editor is laid out, hit-tested and geared in its own (logical)
// pixels whatever the screen's density. It asks for a window of its size
// times the base scale (the host's, else the screen's) times the user's zoom;
// whatever size the window really has, the surface covers it and the editor
// is drawn at the largest scale that fits (EditorScale()), centred, the
// panel's colour around it. At 1 and 2 images come pixel for pixel from the
// matching set, at any other scale from frames resampled once while some
// editor draws at that scale, and text is drawn at the scaled size.
class IGraphics : public IEditorLink {
 public:
  // The user's zoom range over the base scale, and the drawing scales a
  // window of any size is fitted with.
  static constexpr double kMinZoom = 0.75;
  static constexpr double kMaxZoom = 3.0;
  static constexpr double kMinDrawScale = 0.25;
  static constexpr double kMaxDrawScale = 6.0;

  IGraphics(IFxBase* plugin, int width, int height, int frameRate);
  // Deletes the key catcher, the controls (last first) and the surface. The
  // image and font caches are not touched.
  ~IGraphics() override;

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Backend operations ----
  // Copies the logical `area` of the editor to the window:
  // PresentWindowArea of its window pixels.
  virtual bool PresentToWindow(const IRect& area);
  // Copies `area` (window pixels) of the surface to the same place in the
  // window. Default: nothing to present to, true.
  virtual bool PresentWindowArea(const IRect&) { return true; }
  // DrawTextInRect with TextPass::Measure.
  virtual bool MeasureText(ITextStyle& style, const char* text, IRect& rect);
  virtual void CancelValueEntry() {}
  // Stores the size, drops capture, removes every control, makes a new
  // surface and tells the plug-in (UpdateEditorSize). Whoever resizes must
  // attach the controls again. Editor thread; no host thread may be inside
  // SetControlFromPlugin meanwhile.
  virtual void ResizeEditor(int width, int height);
  virtual bool IsWindowOpen() { return GetEditorWindow() != nullptr; }
  // "" here; each backend names its drawing API.
  virtual const char* GetDrawingApiName() { return ""; }
  // Default: no dialog, 0.
  virtual int ShowMessageDialog(const char* text, const char* caption, int type);
  // The menu holding the chosen item, or null (default: always null).
  virtual PopupMenu* ShowPopupMenu(PopupMenu& menu, const IRect& area);
  // Default: no box is opened.
  virtual void CreateValueEntryBox(IControl* control, const ITextStyle& style, const IRect& area,
                                   const char* initialText, IParamRecord* param);
  // Folder queries; a failed query (the default) gives an empty text.
  virtual void GetHostFolder(std::string& folder) { folder.clear(); }
  virtual void GetPluginFolder(std::string& folder) { folder.clear(); }
  virtual void GetDesktopFolder(std::string& folder) { folder.clear(); }
  virtual void GetAppDataFolder(std::string& folder, bool allUsers);
  virtual void GetUserAppDataFolder(std::string& folder) { GetAppDataFolder(folder, false); }
  // Cancelled or failed (the default): `fileName` empty.
  virtual void AskForFile(std::string& fileName, FileAction action, std::string& directory,
                          const char* extensions);
  // Default: false, colour unchanged.
  virtual bool AskForColour(IColour& colour, const char* prompt);
  // Default: false.
  virtual bool OpenWebAddress(const char* address, const char* title, const char* confirmation,
                              const char* error);
  // IEditorLink: default no window (null) and nothing to close.
  void* OpenEditorWindow(void* parentWindow) override;
  void CloseEditorWindow() override {}
  virtual void* GetEditorWindow() { return nullptr; }
  // Default: empty text, false.
  virtual bool ReadClipboardText(std::string& text);
  virtual void HideCursorForDrag() {}
  virtual void RestoreCursorAfterDrag() {}
  // Decodes image resource `id` (type "PNG") of the module this code is
  // linked into; `name` must end in ".png" (any case). The result's size is
  // known at once and its pixels are decoded on first use. Null when the name
  // or the resource is not good. Any thread.
  virtual PIX_IBitmap* LoadImageData(int id, const char* name);

  // ---- IEditorLink ----
  void SetControlFromPlugin(int paramIndex, double value, ParamValueForm form) override;
  // Makes the surface of width x height (the caller deleted any previous
  // one). Constructor thread from AttachEditor, or the editor's thread.
  void PrepareDrawSurface() override;
  int EditorWidth() const override { return width_; }
  int EditorHeight() const override { return height_; }
  bool HasWindowBackend() const override { return false; }
  // The host's scale: from now on it is followed instead of the system's.
  // The window goes back to the size the editor asks for (a window backend
  // resizes it), drawn on a new surface. Editor thread.
  bool SetEditorScale(double scale) override;
  // The screen's own scale, as a window backend reads it: applied like
  // SetEditorScale unless a host has set one. When the size changes the
  // plug-in is told (UpdateEditorSize), so the host resizes its frame.
  bool FollowSystemScale(double scale);
  // The drawing scale: screen pixels per logical pixel in the window now.
  double EditorScale() const override { return scale_.load(std::memory_order_relaxed); }
  // The host's or the screen's scale, 1 to 3.
  double BaseScale() const { return baseScale_; }
  // The user's zoom over the base scale, kMinZoom to kMaxZoom.
  double EditorZoom() const { return zoom_; }
  // Sets the zoom (clamped); the window goes back to the size asked for, as
  // for a scale. True when it changed. Editor thread.
  bool SetEditorZoom(double zoom);
  // The size asked for: logical size x base scale x zoom.
  int EditorWindowWidth() const override;
  int EditorWindowHeight() const override;
  bool SetWindowSize(int width, int height) override;
  bool ResizeFromHost(int width, int height) override;
  bool AdjustWindowSize(int* width, int* height) const override;
  int WindowWidth() const override { return windowWidth_; }
  int WindowHeight() const override { return windowHeight_; }
  // Where the editor's top-left corner lies in the window.
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }
  void SetGripShown(GripShown shown) { gripShown_ = shown; }
  // The colour around the editor where the window is larger than it.
  void SetPanelColour(const IColour& colour) { panelColour_ = colour; }
  const IColour& PanelColour() const { return panelColour_; }

  // ---- The user's editor settings (editor thread) ----
  // Reads the zoom the user chose last from the per-user settings file
  // (GetUserSettingsFolder); nothing when there is none or it is unreadable.
  void LoadUserZoom();
  // Writes the zoom there; a folder that cannot be written is left alone.
  void SaveUserZoom();
  // The folder for per-user settings; empty (the default) for none.
  virtual void GetUserSettingsFolder(std::string& folder) { folder.clear(); }

  // ---- Scale conversions (any thread) ----
  // A logical length in screen pixels, rounded to the nearest.
  int ScaledLength(int logical) const;
  // Window pixels of a logical rectangle, each edge rounded to the nearest.
  IRect ToWindow(const IRect& logical) const;
  // The logical rectangle covering a rectangle of window pixels.
  IRect ToLogical(const IRect& window) const;
  // A window coordinate in logical pixels, fractions kept for drag gearing.
  double LogicalX(int x) const { return (x - originX_) / EditorScale(); }
  double LogicalY(int y) const { return (y - originY_) / EditorScale(); }

  // ---- Window input (editor thread; window pixels) ----
  // The window backends' way in: the resize grip in the window's
  // bottom-right corner takes presses on it and the drags that follow;
  // everything else is routed in logical pixels.
  void WindowMouseDown(int x, int y, const MouseModifiers& mods);
  void WindowMouseUp(int x, int y, const MouseModifiers& mods);
  void WindowMouseDrag(int x, int y, const MouseModifiers& mods);
  bool WindowDoubleClick(int x, int y, const MouseModifiers& mods);
  void WindowMouseWheel(int x, int y, const MouseModifiers& mods, int notches);
  bool WindowMouseHover(int x, int y, const MouseModifiers& mods);
  bool WindowKeyDown(int x, int y, int key);
  // True while the grip is being dragged.
  bool ResizingByGrip() const { return grip_.active; }
  // The grip's area in window pixels.
  IRect GripRect() const;
  // Repaints `area` of the window (window pixels): the controls under it,
  // the panel around the editor and the grip, then presents it.
  bool RedrawWindowArea(const IRect& area);

  // ---- Building (constructor thread) ----
  // Through the process-wide image cache: each id is decoded once per
  // process; the name is not part of the key. A resource that cannot be
  // loaded gives a view without a bitmap, which draws nothing.
  IBitmapView LoadBitmapResource(int id, const char* name, int frameCount);
  // Takes ownership of the editor's backdrop (the effect's choice of
  // control, usually an unbound opaque bitmap at (0, 0)) and inserts it at
  // index 0, below every other control.
  void AttachBackdrop(IControl* backdrop);
  // Takes ownership; returns the new index.
  int AddControl(IControl* control);
  // Deletes the controls from the last to the first.
  void RemoveAllControls();

  // ---- Drawing (editor thread) ----
  // One blit of the frame at (srcX, srcY) into `dest`, clipped to the draw
  // rectangle; no blend means BlendNormal at weight 1.0. Allocates nothing.
  bool DrawBitmapFrame(const IBitmapView& bitmap, const IRect& dest, int srcX, int srcY,
                       const IBlendSpec* blend);
  // Draws (or with TextPass::Measure measures into `rect`) text; false when
  // no font can be had for the style.
  bool DrawTextInRect(ITextStyle& style, const char* text, IRect& rect, TextPass pass);
  // The process-wide cached font for the style, or null.
  PIX_CachedFont* FindTextFont(ITextStyle& style);
  // The union of the rectangles of controls needing a redraw (hidden ones
  // included); false when none does.
  bool CollectDirtyRect(IRect& area);
  // Paints the controls into `area` in list order, marks them drawn and
  // presents the area. True with no controls.
  bool RedrawRect(const IRect& area);
  // One timer tick: CollectDirtyRect, then RedrawRect of that union. False
  // (and nothing drawn) when no control changed. `drawn` receives the area.
  bool RedrawDirtyArea(IRect* drawn = nullptr);

  // ---- Routing (editor thread; the backend translates its events) ----
  // Logical coordinates; a backend at a scale other than 1 passes fractions
  // (LogicalX, LogicalY), so a drag's gearing holds to the screen pixel.
  // Controls get the point rounded down and the drag distance exact.
  void RouteMouseDown(double x, double y, const MouseModifiers& mods);
  void RouteMouseUp(double x, double y, const MouseModifiers& mods);
  void RouteMouseDrag(double x, double y, const MouseModifiers& mods);
  // True when routed as a press: the backend then captures the mouse.
  bool RouteDoubleClick(double x, double y, const MouseModifiers& mods);
  // Notches = wheel delta / 120.
  void RouteMouseWheel(double x, double y, const MouseModifiers& mods, int notches);
  bool RouteMouseHover(double x, double y, const MouseModifiers& mods);
  void RouteMouseLeave();
  // True when a control (or the key catcher) took the key; otherwise the
  // backend passes it on to the host.
  bool RouteKeyDown(int x, int y, int key);

  // ---- Value entry (editor thread) ----
  // Popup menu for choice and labelled toggle parameters, else a value-entry
  // box. Nothing without a control, a parameter or a rectangle.
  void OpenValueEntry(IControl* control, IParamRecord* param, const IRect* area);
  // The backend, when a value-entry box is committed.
  void ApplyEnteredText(IControl* control, IParamRecord* param, const char* text);

  // ---- State ----
  IFxBase* Plugin() const { return plugin_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int FrameRate() const { return frameRate_; }
  // The backend's timer period, trunc(1000 / frame rate) ms.
  int TimerPeriodMs() const;
  int NumControls() const { return static_cast<int>(controls_.size()); }
  // Null outside the list.
  IControl* GetControl(int index) const;
  PIX_SysBitmap* DrawSurface() const { return surface_.get(); }
  const IRect& DrawRect() const { return drawRect_; }
  int CaptureIndex() const { return captureIndex_; }
  int HoverIndex() const { return hoverIndex_; }
  int LastMouseX() const { return static_cast<int>(std::floor(lastMouseX_)); }
  int LastMouseY() const { return static_cast<int>(std::floor(lastMouseY_)); }
  RedrawMode GetRedrawMode() const { return redrawMode_; }
  void SetRedrawMode(RedrawMode mode) { redrawMode_ = mode; }
  bool HandlesHover() const { return handleHover_; }
  void SetHandleHover(bool b) { handleHover_ = b; }
  bool TooltipsEnabled() const { return tooltips_; }
  void SetTooltipsEnabled(bool b) { tooltips_ = b; }
  // Takes ownership; receives keys no control takes.
  void SetKeyCatcher(IControl* control);
  IControl* KeyCatcher() const { return keyCatcher_.get(); }

 protected:
  // Window backends' drag-cursor state.
  bool cursorHidden_ = false;
  int savedCursorX_ = -1;
  int savedCursorY_ = -1;

 private:
  // Last to first, neither hidden nor grayed, containing the point; -1 none.
  int HitSearch(int x, int y) const;
  void ResetCapture();
  void PaintControl(IControl& control);
  // RedrawRect's painting, without presenting.
  void PaintControls(const IRect& area);
  // The zoom that makes the size asked for `width` wide; true when it
  // changed.
  bool SetEditorZoomForSize(int width);
  // Base scale and zoom, clamped; the window back to the size asked for.
  // True when the size asked for changed.
  bool ApplyScale(double base, double zoom);
  // The drawing scale and origin for the window's size, a new surface, and
  // every control marked for a full redraw.
  void FitToWindow();
  // The scale for a window of width x height: the one that fits.
  double FitScale(int width, int height) const;
  // Draws the grip into the surface where `area` (window pixels) covers it.
  void PaintGrip(const IRect& area);
  // A window backend's part of a size change: make the window
  // WindowWidth() x WindowHeight() if it is not.
  virtual void WindowSizeChanged() {}
  // The frame of `view` to blit with blend mode `mode` at the current scale,
  // in screen pixels, for a frame whose logical top-left corner is at (x, y);
  // null when none can be had or nothing would show. `band` holds a frame
  // handed out as rows of a larger image; (partX, partY) receives where the
  // image returned starts inside the frame, when it is only a part of it.
  const PIX_IBitmap* FrameAtScale(const IBitmapView& view, int frame, double x, double y, int mode,
                                  PIX_BitmapBand* band, int* partX, int* partY);
  // Blits the part of `area` (surface pixels) whose pixels, moved by
  // (dx, dy), lie inside `source`, with blit mode `mode`.
  void BlitShifted(const PIX_IBitmap& source, const PIX_Rect& area, std::int64_t dx,
                   std::int64_t dy, float weight, int mode);

  // First: the images stay until the last member and control is gone.
  ImageCacheHold imageCacheHold_;
  std::vector<IControl*> controls_;  // owned
  IFxBase* plugin_;
  IRect drawRect_;
  std::unique_ptr<PIX_SysBitmap> surface_;
  int width_;
  int height_;
  int frameRate_;
  int captureIndex_ = -1;
  int hoverIndex_ = -1;
  double lastMouseX_ = 0;
  double lastMouseY_ = 0;
  std::atomic<double> scale_{1.0};
  double baseScale_ = 1.0;
  double zoom_ = 1.0;
  int windowWidth_;
  int windowHeight_;
  int originX_ = 0;
  int originY_ = 0;
  // The scale whose resampled frames this editor holds in the image cache.
  int scaleLease_ = 0;
  IColour panelColour_ = IColour::OpaqueBlack();
  GripShown gripShown_ = GripShown::No;
  struct GripDrag {
    bool active = false;
    int grabX = 0, grabY = 0;  // from the pointer to the window's corner
  } grip_;
  bool hostScaled_ = false;
  bool handleHover_ = false;
  RedrawMode redrawMode_ = RedrawMode::Strict;
  bool tooltips_ = false;
  std::unique_ptr<IControl> keyCatcher_;
};
