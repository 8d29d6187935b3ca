# The job scripts/build runs once everything is built: render the demo, the
# response plot, one family of responses per control (the README shows
# copies of them from docs/) and the cabinet's impulse response into
# dist/demo/ with the native renderer, draw the editor
# at its default values, and picture it in its Windows window
# (scripts/screenshot) and in its Linux window.
main_job() {
  local render="$TORVA_ROOT/dist/bin/torva-render"
  if [ ! -x "$render" ]; then
    log "torva-render was not built"
    return 1
  fi
  mkdir -p "$TORVA_ROOT/dist/demo"
  log "rendering the demo into dist/demo/"
  "$render" --response "$TORVA_ROOT/dist/demo/response.svg" "$TORVA_ROOT/dist/demo/demo-cab.wav"
  local family
  for family in mic=0,2.5,5,7.5,10 size=0,2.5,5,7.5,10 character=0,2.5,5,7.5,10 \
    output=1,2.5,5,7.5,10; do
    "$render" --response-sweep "$family" --response "$TORVA_ROOT/dist/demo/response-${family%%=*}.svg"
  done
  "$render" --impulse-response "$TORVA_ROOT/dist/demo/impulse-response.wav"
  local snapshot="$TORVA_ROOT/dist/bin/torva-snapshot"
  if [ ! -x "$snapshot" ]; then
    log "torva-snapshot was not built"
    return 1
  fi
  log "drawing the editor into dist/demo/editor.png"
  "$snapshot" "$TORVA_ROOT/dist/demo/editor.png" >/dev/null
  bash "$TORVA_ROOT/scripts/screenshot"
  main_job_editor_linux
}

# dist/demo/editor-linux.png: the VST3 module's editor in the test host's X11
# window on a private Xvfb, read back from the server.
main_job_editor_linux() {
  local screen="$TORVA_BUILD/linux/tests-bin/x11-editor-screen"
  if [ ! -x "$screen" ]; then
    log "x11-editor-screen was not built"
    return 1
  fi
  log "picturing the Linux editor into dist/demo/editor-linux.png"
  "$screen" "$TORVA_ROOT/dist/demo/editor-linux.png"
}
