# The job scripts/build runs once everything is built: render the demo and
# the response plot into dist/demo/ with the native renderer, draw the
# editor at its default values, and take the screenshot of the Windows
# editor (scripts/screenshot).
main_job() {
  local render="$TORVA_ROOT/dist/bin/torva-render"
  if [ ! -x "$render" ]; then
    log "torva-render was not built"
    return 1
  fi
  mkdir -p "$TORVA_ROOT/dist/demo"
  log "rendering the demo into dist/demo/"
  "$render" --response "$TORVA_ROOT/dist/demo/response.svg" "$TORVA_ROOT/dist/demo/demo-cab.wav"
  local snapshot="$TORVA_ROOT/dist/bin/torva-snapshot"
  if [ ! -x "$snapshot" ]; then
    log "torva-snapshot was not built"
    return 1
  fi
  log "drawing the editor into dist/demo/editor.png"
  "$snapshot" "$TORVA_ROOT/dist/demo/editor.png" >/dev/null
  bash "$TORVA_ROOT/scripts/screenshot"
}
