"""minefield_walk: plays minefield to its end by answering each prompt as it appears.

The Windows stage plays the .exe under wine; the package check plays it through the
launcher of the Debian package and of the Windows zip. Each passes the command that
starts it and the line break of its console ("\n", or "\r\n" on Windows).
"""
import os
import select
import subprocess
import time

# Every cell of the field, row by row: east along a row, south, west along the next, ...
SNAKE_WALK = [2, 2, 2, 3, 4, 4, 4, 3, 2, 2, 2, 3, 4, 4, 4]


def walk(command, env, newline, cwd=None):
    """Plays one walk through the whole field, trying to disarm every mine it meets.
    Gives (output as bytes, exit status); a walk still going after 30 s is cut short,
    and a program that does not end 10 s after that raises TimeoutExpired."""
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, cwd=cwd, env=env)
    line_break = newline.encode()
    out, moves = b"", iter(SNAKE_WALK)
    try:
        process.stdin.write(b"yes" + line_break)
        process.stdin.flush()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            ready, _, _ = select.select([process.stdout], [], [], 0.5)
            if not ready:
                continue
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
            # The program now waits for a direction, or for what to do with a mine.
            if out.endswith(b"4)West" + line_break):
                answer = next(moves, 1)
            elif out.endswith(b"[2]Run Away." + line_break):
                answer = 1
            else:
                continue
            try:
                process.stdin.write(f"{answer}{newline}".encode())
                process.stdin.flush()
            except BrokenPipeError:
                break
        return out, process.wait(timeout=10)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def walk_until_a_mine_goes_off(command, env, newline, cwd=None, tries=5):
    """Half the attempts to disarm a mine set it off, so a walk through the whole field
    ends with the detonation unless every mine was disarmed. The mines follow the clock:
    a walk that survives (no "Ka-boom", status 0) is tried again in the next second.
    Gives (output, exit status) of the first walk that did not survive, or of the last
    walk when all of them survived."""
    for _ in range(tries):
        out, status = walk(command, env, newline, cwd)
        if b"Ka-boom" in out or status != 0:
            break
        time.sleep(1.1)
    return out, status
