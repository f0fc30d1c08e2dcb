#!/usr/bin/python3
"""End-to-end checks of PemrixSetup.exe as a person meets it, under Xvfb.

Each check starts the installer (win64 build) under wine64 through
tools/wine-run in a run folder of its own, drives the mouse and keyboard with
xdotool, takes screenshots with ImageMagick's `import`, and reads the
windows' rectangles with window_probe.exe, a small Windows program in the same
Wine session. Expected pixels are read from the pictures in resources/.

    gui_acceptance.py --setup EXE --probe EXE --prefix DIR --wine-run PATH
                      --resources DIR --work DIR CHECK
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

from PIL import Image

SCREEN = (1920, 1080)
MAIN_SIZE = (500, 300)
STRIP_SIZE = (500, 27)
BUTTON = (150, 255, 200, 30)  # 图形按钮1 in MainWindow
CLOSE_BUTTON = (471, 3, 26, 20)  # 按钮EX1 in the strip
LABEL = (7, 6, 256, 16)  # 标签EX1 in the strip


class Failure(Exception):
    pass


class Skipped(Exception):
    """A check that cannot run here; the message says why."""


# The exit status of a skipped check; ctest reports it as a skip
# (SKIP_RETURN_CODE).
SKIPPED_STATUS = 77


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(what, probe, timeout=10.0, interval=0.1):
    """Polls `probe` until it gives a true value; returns it or fails."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(interval)
    raise Failure(f"timed out waiting for {what}; last seen: {last!r}")


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def mean_colour(img, box):
    x, y, w, h = box
    region = img.crop((x, y, x + w, y + h)).convert("RGB")
    pixels = list(region.getdata())
    return tuple(sum(p[i] for p in pixels) / len(pixels) for i in range(3))


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


class Session:
    """One run of the installer; ended (by its own process group) on exit."""

    def __init__(self, args, name, fresh=True, extra_env=None, before_start=None):
        """`fresh` starts from an empty run folder; without it a second run
        finds what the last one left (drive D:, desktop, screenshots).
        `before_start` is called with the folder that wine-run is given
        (PEMRIX_RUN_DIR), made, before the installer starts."""
        self.args = args
        self.name = name
        self.run_dir = os.path.join(args.work, name)
        if fresh:
            shutil.rmtree(self.run_dir, ignore_errors=True)
        os.makedirs(self.run_dir, exist_ok=True)
        self.shots = len([f for f in os.listdir(self.run_dir) if f.startswith("shot")])
        # The pointer starts away from where the windows will be: a check
        # before this one may have left it over the install button.
        xdotool("mousemove", 5, 5)
        run = os.path.join(self.run_dir, "run")
        if before_start:
            os.makedirs(run, exist_ok=True)
            before_start(run)
        env = dict(os.environ, PEMRIX_RUN_DIR=run, **(extra_env or {}))
        self.log = open(os.path.join(self.run_dir, "installer.log"), "ab")
        self.proc = subprocess.Popen([args.wine_run, "--prefix", args.prefix, args.setup], env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.probe_env = dict(
            os.environ,
            WINEPREFIX=os.path.realpath(args.prefix),
            WINEDEBUG="-all",
            LANG="zh_CN.UTF-8",
            LC_ALL="zh_CN.UTF-8",
            LOCPATH=os.path.join(os.path.dirname(os.path.realpath(args.prefix)), "locale"),
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
        )
        wine = "/usr/lib/wine/wine64"
        self.wine = wine if os.access(wine, os.X_OK) else shutil.which("wine64") or "wine"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.proc.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    self.proc.wait(5)
                    break
                except subprocess.TimeoutExpired:
                    pass
        self.log.close()

    def probe(self, *args):
        for attempt in range(3):
            try:
                done = subprocess.run([self.wine, self.args.probe, *args], env=self.probe_env,
                                      capture_output=True, timeout=20)
                return done.returncode, done.stdout.decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                print(f"window_probe {' '.join(args)}: no answer in 20 s, trying again", file=sys.stderr)
        raise Failure(f"window_probe {' '.join(args)} never answered")

    def windows(self):
        """{'main': (x, y, w, h, visible), 'strip': ..., 'label': str, 'foreground': str}"""
        _, out = self.probe("list")
        seen = {}
        for line in out.splitlines():
            parts = line.split(" ", 1)
            if parts[0] in ("main", "strip"):
                seen[parts[0]] = tuple(int(v) for v in parts[1].split())
            elif parts[0] == "count":
                check(int(parts[1]) <= 1, f"{parts[1]} installers are running: a leftover of another run?")
            elif parts[0] in ("label", "foreground"):
                seen[parts[0]] = parts[1] if len(parts) > 1 else ""
        return seen

    def started(self):
        """Waits for both windows, shown; gives the probe's view."""
        # First from the X side: a second Wine process started while the
        # installer's Wine session is still starting up can hang.
        def x_windows():
            tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
            return "500x300+" in tree and "500x27+" in tree

        wait_until("the installer's windows on the X screen", x_windows, timeout=60, interval=0.3)
        return wait_until("both windows shown",
                          lambda: (lambda w: w if w.get("main", (0,) * 5)[4] and w.get("strip", (0,) * 5)[4] else None)(
                              self.windows()), timeout=60, interval=0.3)

    def screenshot(self):
        self.shots += 1
        path = os.path.join(self.run_dir, f"shot{self.shots:02d}.png")
        subprocess.run(["import", "-window", "root", path], check=True)
        return Image.open(path).convert("RGB")

    def exit_code(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the installer did not end within {timeout} s")


def picture(args, name):
    return Image.open(os.path.join(args.resources, name)).convert("RGB")


# A part of the install button without text or shine, in button coordinates.
BUTTON_SAMPLE = (8, 20, 14, 6)
BUTTON_PICTURES = {
    "NormalPicture": "button_normal.png",
    "HoverPicture": "button_hover.png",
    "PressedPicture": "button_pressed.png",
    "DisabledPicture": "button_disabled.png",
}


def button_shows(args, shot, main):
    """The name of the button picture that the screenshot shows."""
    x, y, w, h = BUTTON_SAMPLE
    seen = mean_colour(shot, (main[0] + BUTTON[0] + x, main[1] + BUTTON[1] + y, w, h))
    ranked = sorted((distance(seen, mean_colour(picture(args, f), BUTTON_SAMPLE)), name)
                    for name, f in BUTTON_PICTURES.items())
    best_distance, best = ranked[0]
    return best if best_distance < 20 else f"none of them (seen {seen}, nearest {best} at {best_distance:.0f})"


def wait_button_shows(session, expected, main):
    last = []

    def shows():
        last[:] = [button_shows(session.args, session.screenshot(), main)]
        return last[0] == expected

    try:
        wait_until(f"the button to show {expected}", shows, timeout=5, interval=0.2)
    except Failure:
        raise Failure(f"the button shows {last[0] if last else '?'}, expected {expected}")


def drag(start, delta, steps=5):
    x, y = start
    xdotool("mousemove", x, y)
    time.sleep(0.2)
    xdotool("mousedown", 1)
    time.sleep(0.3)
    for i in range(1, steps + 1):
        xdotool("mousemove", x + delta[0] * i // steps, y + delta[1] * i // steps)
        time.sleep(0.1)
    time.sleep(0.2)
    xdotool("mouseup", 1)


# ------------------------------------------------------------------ checks
def check_startup(args):
    with Session(args, "startup") as s:
        seen = s.started()
        centred = ((SCREEN[0] - MAIN_SIZE[0]) // 2, (SCREEN[1] - MAIN_SIZE[1]) // 2)
        check(seen["main"][:4] == (*centred, *MAIN_SIZE), f"MainWindow at {seen['main'][:4]}, expected {(*centred, *MAIN_SIZE)}")
        check(seen["strip"][:4] == (*centred, *STRIP_SIZE), f"strip at {seen['strip'][:4]}, expected {(*centred, *STRIP_SIZE)}")
        check(seen.get("label") == "v1.1", f"label reads {seen.get('label')!r}, expected 'v1.1'")
        check(seen.get("foreground") == "strip", f"active window is {seen.get('foreground')}, expected the strip")

        shot = s.screenshot()
        shutil.copy(os.path.join(s.run_dir, f"shot{s.shots:02d}.png"), os.path.join(args.work, "installer.png"))
        x, y = centred
        # The screen shows MainWindow where the probe says: the bare
        # background band left of the button is the background picture.
        band = (12, 286, 40, 10)
        seen_band = mean_colour(shot, (x + band[0], y + band[1], band[2], band[3]))
        want_band = mean_colour(picture(args, "background.png"), band)
        check(distance(seen_band, want_band) < 12, f"background band {seen_band}, expected {want_band}")
        check(button_shows(args, shot, (x, y)) == "NormalPicture", f"button shows {button_shows(args, shot, (x, y))}")

        # The strip: the skin's face, not the picture under it.
        face = Image.open(os.path.join(args.resources, "skin", "window_face.jpg")).convert("RGB")
        face_box = (300, 4, 40, 20)
        seen_face = mean_colour(shot, (x + face_box[0], y + face_box[1], face_box[2], face_box[3]))
        want_face = mean_colour(face, (4, 4, 40, 20))
        check(distance(seen_face, want_face) < 25, f"strip face {seen_face}, expected about {want_face}")
        under = mean_colour(shot, (x + 300, y + 30, 40, 20))
        check(distance(seen_face, under) > 25, f"strip {seen_face} looks like MainWindow below it {under}")

        # The label shows a short bright text: "v1.1", never "v1.0.2.27".
        lx, ly, lw, lh = LABEL
        label = shot.crop((x + lx, y + ly, x + lx + lw, y + ly + lh))
        columns = [c for c in range(lw) if any(sum(label.getpixel((c, r))) > 450 for r in range(lh))]
        check(columns, "the label shows no text")
        width = columns[-1] - columns[0] + 1
        check(4 <= width <= 40, f"the label's text is {width} px wide: not the short 'v1.1'")

        # The close button shows its skin.
        cx, cy, cw, ch = CLOSE_BUTTON
        seen_close = mean_colour(shot, (x + cx, y + cy, cw, ch))
        want_close = mean_colour(picture(args, "skin/close_normal.png"), (0, 0, cw, ch))
        check(distance(seen_close, want_close) < 20, f"close button {seen_close}, expected {want_close}")


def check_animation(args):
    with Session(args, "animation") as s:
        main = s.started()["main"]
        box = (main[0], main[1] + STRIP_SIZE[1], 500, 240 - STRIP_SIZE[1])

        def region(shot):
            return shot.crop((box[0], box[1], box[0] + box[2], box[1] + box[3]))

        first = region(s.screenshot())
        # The first frame is the GIF's first frame (below the strip).
        frame = Image.open(os.path.join(args.resources, "animation.gif"))
        frames = []
        for i in range(getattr(frame, "n_frames", 1)):
            frame.seek(i)
            frames.append(frame.convert("RGB").crop((0, STRIP_SIZE[1], 500, 240)))
        nearest = min(distance(mean_colour(first, (0, 0, 500, 213)), mean_colour(f, (0, 0, 500, 213))) for f in frames)
        check(nearest < 8, f"the picture box shows none of the GIF's frames (off by {nearest:.1f})")

        def changed():
            other = region(s.screenshot())
            diff = sum(1 for a, b in zip(first.getdata(), other.getdata()) if distance(a, b) > 30)
            return diff if diff > 500 else None

        changed_pixels = wait_until("the picture to change", changed, timeout=5, interval=0.3)
        print(f"animation: {changed_pixels} pixels changed between screenshots")


def check_drag(args):
    with Session(args, "drag") as s:
        main = s.started()["main"]
        cases = [
            # where the press starts (MainWindow coordinates), how far, moves?
            ("图片框1", (250, 150), (60, 40), True),
            ("bare background", (60, 292), (-80, -50), True),
            ("图形按钮1", (250, 270), (0, 70), False),
        ]
        for name, start, delta, moves in cases:
            before = s.windows()["main"]
            drag((before[0] + start[0], before[1] + start[1]), delta)
            want = (before[0] + delta[0], before[1] + delta[1]) if moves else before[:2]

            def settled():
                w = s.windows()
                ok = w["main"][:2] == want and w["strip"][:2] == want
                return w if ok else None

            try:
                after = wait_until(f"a press on {name} to leave MainWindow at {want}", settled, timeout=5, interval=0.3)
            except Failure:
                after = s.windows()
                raise Failure(f"press on {name}: MainWindow at {after['main'][:2]}, strip at {after['strip'][:2]}, "
                              f"expected both at {want}")
            check(after["main"][2:4] == MAIN_SIZE and after["strip"][2:4] == STRIP_SIZE,
                  f"press on {name} changed a size: {after}")
            if not moves:
                # Released off the button: no click, and it shows NormalPicture.
                wait_button_shows(s, "NormalPicture", after["main"])
                check(s.proc.poll() is None, "the installer ended")
            print(f"press on {name}: MainWindow at {after['main'][:2]}, strip follows")


def check_button_states(args):
    with Session(args, "button") as s:
        main = s.started()["main"]
        centre = (main[0] + BUTTON[0] + BUTTON[2] // 2, main[1] + BUTTON[1] + BUTTON[3] // 2)
        away = (centre[0], main[1] + 200)
        steps = [
            ("pointer over it", lambda: xdotool("mousemove", *centre), "HoverPicture"),
            ("pointer away", lambda: xdotool("mousemove", *away), "NormalPicture"),
            ("pointer back", lambda: xdotool("mousemove", *centre), "HoverPicture"),
            ("left button held", lambda: xdotool("mousedown", 1), "PressedPicture"),
            ("held, pointer off it", lambda: xdotool("mousemove", *away), "NormalPicture"),
            ("held, pointer back on", lambda: xdotool("mousemove", *centre), "PressedPicture"),
            ("held, pointer off again", lambda: xdotool("mousemove", *away), "NormalPicture"),
            ("released off it", lambda: xdotool("mouseup", 1), "NormalPicture"),
        ]
        for name, act, expected in steps:
            act()
            try:
                wait_button_shows(s, expected, main)
            except Failure as failure:
                raise Failure(f"{name}: {failure}")
            print(f"{name}: {expected}")
        check(s.proc.poll() is None, "the installer ended without a click")


def check_close_button(args):
    with Session(args, "close-button") as s:
        main = s.started()["main"]
        x, y, w, h = CLOSE_BUTTON
        xdotool("mousemove", main[0] + x + w // 2, main[1] + y + h // 2)
        time.sleep(0.3)
        xdotool("click", 1)
        code = s.exit_code(20)
        check(code == 0, f"exit code {code}, expected 0")


def check_close_request(args):
    with Session(args, "close-request") as s:
        s.started()
        code, _ = s.probe("close", "main")
        check(code == 0, "the close request could not be sent")
        code = s.exit_code(20)
        check(code == 0, f"exit code {code}, expected 0")


def check_strip_alone(args):
    def press_escape(s, main):
        xdotool("mousemove", main[0] + 300, main[1] + 13)
        time.sleep(0.3)
        xdotool("key", "Escape")

    def request_close(s, main):
        code, _ = s.probe("close", "strip")
        check(code == 0, f"the close request could not be sent to the strip (window_probe gave {code})")

    cases = [("Esc", press_escape), ("close request", request_close)]
    for name, close in cases:
        with Session(args, "strip-alone-" + name.replace(" ", "-").lower()) as s:
            main = s.started()["main"]
            close(s, main)
            after = wait_until(f"{name} to close the strip", lambda: (lambda w: w if "strip" not in w else None)(s.windows()))
            check("main" in after and after["main"][4] == 1, f"{name}: MainWindow went too: {after}")
            # MainWindow and the loop go on: it still drags, without a strip.
            drag((main[0] + 250, main[1] + 150), (30, 20))
            want = (main[0] + 30, main[1] + 20)
            wait_until(f"MainWindow to move to {want}", lambda: s.windows().get("main", (0, 0))[:2] == want, timeout=5)
            code, _ = s.probe("close", "main")
            check(code == 0, f"{name}: the close request could not be sent to MainWindow (window_probe gave {code})")
            code = s.exit_code(20)
            check(code == 0, f"{name}: exit code {code}, expected 0")
            print(f"{name}: the strip closed alone; MainWindow stayed and went on")


CHECKS = {
    "startup": check_startup,
    "animation": check_animation,
    "drag": check_drag,
    "button-states": check_button_states,
    "close-button": check_close_button,
    "close-request": check_close_request,
    "strip-alone": check_strip_alone,
}


def run_check(checks, extra_options=(), finish=lambda args: None):
    """Parses the command line, runs the check it names; the exit status."""
    parser = argparse.ArgumentParser()
    for option in ("--setup", "--probe", "--prefix", "--wine-run", "--resources", "--work", *extra_options):
        parser.add_argument(option, required=True)
    parser.add_argument("check", choices=sorted(checks))
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print(f"{os.path.basename(sys.argv[0])}: no DISPLAY; run under xvfb-run", file=sys.stderr)
        return 1
    os.makedirs(args.work, exist_ok=True)
    try:
        checks[args.check](args)
    except Failure as failure:
        print(f"FAILED {args.check}: {failure}", file=sys.stderr)
        return 1
    except Skipped as reason:
        print(f"skipped {args.check}: {reason}")
        return SKIPPED_STATUS
    finally:
        finish(args)
    print(f"passed {args.check}")
    return 0


def main():
    return run_check(CHECKS)


if __name__ == "__main__":
    sys.exit(main())
