# The Linux program's Options dialog for the Qt end-to-end scripts, sourced
# after lib.sh: whether it is up, and clicks on its controls.
# The template's size and its controls' centres, in dialog units.
DIALOG_W=200 DIALOG_H=119
TURBO="34 70" SOUND_ON="124 51" OK="101 107"

options=
options_up() { options=$(e2e_window '^Options$') && [ -n "$options" ]; }
options_gone() { [ -z "$(e2e_window '^Options$')" ]; }
# click_item "X Y": a click on the control whose centre is there, in dialog
# units, scaled by the dialog's size on the screen.
click_item() {
    local info w h x y
    info=$(xwininfo -id "$options" 2>/dev/null)
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    read -r x y <<<"$1"
    xdotool mousemove --window "$options" $((w * x / DIALOG_W)) $((h * y / DIALOG_H)) click 1
}
