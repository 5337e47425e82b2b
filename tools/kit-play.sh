# The helpers the checks that play the kit share (tools/play-kit,
# tools/kit-tour), sourced by them: the virtual display found and served,
# the game started as a user starts it, captures taken and counted, waits
# with a limit, and the error log looked through for faults.
#
# A script that sources this file calls kit_on_display_or_run first: run
# plainly, it starts itself again under xvfb-run with "--on-display BUILD
# WORK" and reports; on the display it returns and the script goes on with
# kit_start (below), which sets what the other helpers use.

# Screen places (the game's 640 x 480 screen) and colours, from the kit's
# dialogs, palettes and art.
view="0 24 470 432"                     # the main view, below the title bar, above the fastbook
palace_near="175 185 120 120"           # about the view's middle
message_box="10 386 460 60"             # the message pane, 70 above the main view's bottom
fastbook="0 456 480 24"                 # the fastbook's strip on screen (dialogs/kq92.dlg)
menu_button="230 170 160 20"            # "New quest" on the main menu
bar="100 336 440 14"                    # the progress bar (dialogs/kq44.dlg)
bar_full=$((440 * 14))
idle_mouse="550 420"                    # on the side panel: no scrolling
face=706450-706450                      # dialog face (palettes/dialog.pal)
bar_fill=D8A830-D8A830                  # the gauges' gold fill (dialogs/kq44.dlg)
grass=008000-60FF50                     # lit grass (terrain/grass*), not fog or darkened grass
dirt=604018-B89048                      # lit earth (terrain/dirt*), not the palace
palace_walls=B8B0A0-C8C0B0              # units/palace.shape
player=2050E0-2050E0                    # player 0's colour on the units

# kit_on_display_or_run NAME WORK DISPLAYS KEEP ARGS...: NAME is the calling
# script, WORK its work folder (made here when empty), DISPLAYS "FIRST LAST"
# or empty, KEEP 1 to keep the work folder of a run that passed; ARGS are the
# script's own words. Returns only on the display; ends the plain run with
# the status of the run on the display.
kit_on_display_or_run() {
  local name=$1 work=$2 displays=$3 keep=$4
  shift 4
  [ "${1:-}" = "--on-display" ] && return 0
  local build=$root/build
  for f in "$build/tools/shotcheck/shotcheck" "$build/testsupport/libwkp_home_from_env.so"; do
    # Without the preloaded library the game would see the real home folder.
    [ -f "$f" ] || { echo "$name: missing $f"; exit 1; }
  done
  if [ -z "$work" ]; then
    work=$(mktemp -d)
  else
    # Only a folder an earlier run left (its log inside) is emptied.
    if [ -d "$work" ] && [ -n "$(ls -A "$work")" ] && [ ! -f "$work/play.txt" ]; then
      echo "$name: $work holds files of no earlier run; not emptying it"
      exit 1
    fi
    rm -rf "$work" && mkdir -p "$work"
  fi
  # A display number of its own: skip the ones in use, and try another one
  # when the server did not come up (another run took it meanwhile) or the
  # game could not open it (status 3: seen now and then when several
  # servers start at once). -noreset: the server would otherwise reset when
  # a game ends, and refuse the next game while it does.
  local status=1 tries=0 first_display last_display n
  read -r first_display last_display <<<"${displays:-$((100 + $$ % 400)) 600}"
  for n in $(seq "$first_display" "$last_display"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    rm -rf "$work/on-display" "$work/home" "$work/fb"
    mkdir -p "$work/home" "$work/fb"
    status=0
    xvfb-run -n "$n" -e "$work/xvfb.txt" -s "-screen 0 800x600x24 -fbdir $work/fb -noreset" \
      "$root/tools/$name" --on-display "$build" "$work" >>"$work/play.txt" 2>&1 || status=$?
    [ -f "$work/on-display" ] && [ "$status" != 3 ] && break
    echo "$name: display :$n did not serve; trying another" >>"$work/play.txt"
    tries=$((tries + 1))
    [ $tries -lt 5 ] || break
  done
  cat "$work/play.txt"
  if [ "$status" != 0 ] || [ ! -f "$work/on-display" ]; then
    [ -f "$work/on-display" ] || echo "$name: no virtual display came up"
    echo "--- the display server's output"
    cat "$work/xvfb.txt" 2>/dev/null || true
    echo "--- the game's output"
    cat "$work/output.txt" 2>/dev/null || true
    echo "--- its error log"
    cat "$work/home/.wkp/tlv_demo/err.log" 2>/dev/null || true
    echo "$name: failed; the captures are in $work"
    exit 1
  fi
  if [ "$keep" = 1 ]; then echo "$name: the captures are in $work"; else rm -rf "$work"; fi
  exit 0
}

# kit_start BUILD WORK: on the display; sets build, work, shotcheck, log,
# fb and start, and the traps that end the game on every way out.
kit_start() {
  build=$1
  work=$2
  touch "$work/on-display"
  shotcheck=$build/tools/shotcheck/shotcheck
  log=$work/home/.wkp/tlv_demo/err.log
  fb=$work/fb/Xvfb_screen0
  start=$SECONDS
  game_pid=
  watch_pid=
  trap kit_finish EXIT
  trap "exit 1" INT TERM HUP
}

step() { echo "$(printf '%3d s' $((SECONDS - start)))  $*"; }
fail() {
  echo "${kit_name:-play-kit}: $*"
  exit 1
}
# Every way out ends what the script started.
kit_finish() {
  if [ -n "$watch_pid" ]; then kill "$watch_pid" 2>/dev/null || true; fi
  if [ -n "$game_pid" ]; then
    echo "${kit_name:-play-kit}: killing the game"
    kill -KILL "$game_pid" 2>/dev/null || true
    # Gone before xvfb-run takes the display away.
    wait "$game_pid" 2>/dev/null || true
  fi
}

shot() {  # shot NAME: a capture of the whole screen in $work/NAME.xwd
  xwd -root -silent >"$work/$1.xwd"
}
count() {  # count FILE AREA... RANGE: the pixels in range
  local answer
  # Run inside $(...): the message goes where a captured answer cannot hide it.
  answer=$("$shotcheck" count "$@") || fail "shotcheck count $* failed" >&2
  echo "${answer%% *}"
}
game_alive() { kill -0 "$game_pid" 2>/dev/null; }
# until_true SECONDS WHAT COMMAND...: polls the command every 0.2 s.
until_true() {
  local limit=$(($1 * 5)) what=$2
  shift 2
  for _ in $(seq "$limit"); do
    "$@" && return 0
    game_alive || fail "the game ended while waiting for $what"
    sleep 0.2
  done
  fail "no $what within the time allowed"
}

# start_game TREE: the game on the kit tree TREE, its error log new.
start_game() {
  game_tree=$1
  rm -f "$log"
  # run-game checks the build is current (no work after a build) and execs
  # the game in this process, so game_pid is the game's.
  (
    unset SDL_VIDEODRIVER SDL_AUDIODRIVER
    export HOME=$work/home TLVDEMO_DATA=$1
    LD_PRELOAD=$build/testsupport/libwkp_home_from_env.so exec "$root/tools/run-game" -w -debugout
  ) >"$work/output.txt" 2>&1 &
  game_pid=$!
  display_tries=0
}
# A game that could not open the display is started again a few times on
# this one, then the run tries another display (status 3).
in_main_loop() {
  grep -qs "Going in to main game loop" "$log" && return 0
  if ! game_alive && grep -qs "Couldn't open X11 display" "$work/output.txt"; then
    game_pid=
    display_tries=$((display_tries + 1))
    [ $display_tries -lt 3 ] || exit 3
    step "the game could not open the display: starting it again"
    sleep 1
    start_game "$game_tree"
  fi
  return 1
}

# log_faults: the error log's lines that tell of a fault (a template that
# could not be loaded among them), one a line; nothing when it is clean.
log_faults() {
  grep -E "Unable to|Unhandled menu id|^Error: | error: |errors loading GPL|[Ss]cript error|[Dd]ialog|Couldn't load" "$log" |
    grep -vE "^Deleteing ZVDialogManager instance" || true
}

# The main menu, the quest start menu (its progress bar empty) and the
# main view (terrain and the palace) on the screen.
main_menu_shown() { shot menu && [ "$(count "$work/menu.xwd" $menu_button $face)" -gt 1500 ]; }
start_menu_shown() { shot start && [ "$(count "$work/start.xwd" $bar $face)" -eq $bar_full ]; }
terrain() { terrain_in "$1" $view; }
terrain_in() {  # terrain_in FILE AREA: its lit grass and earth pixels
  local file=$1
  shift
  echo $(($(count "$file" "$@" $grass) + $(count "$file" "$@" $dirt)))
}
view_shown() {
  shot view && [ "$(terrain "$work/view.xwd")" -gt 1500 ] &&
    [ "$(count "$work/view.xwd" $view $palace_walls)" -gt 1000 ]
}
# kit_new_quest: from the main menu through the quest start menu into the
# running quest.
kit_new_quest() {
  step "main menu: New quest"
  xdotool mousemove 320 183 click 1
  until_true 15 "quest start menu" start_menu_shown
  step "quest start menu: Start"
  xdotool mousemove 214 393 click 1 mousemove $idle_mouse
  until_true 30 "main view with terrain and the palace" view_shown
}
