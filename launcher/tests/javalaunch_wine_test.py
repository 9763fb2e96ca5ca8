#!/usr/bin/env python3
"""Runs javalaunch.exe under Wine against the stand-in Java tool (fake_java.exe).

Each case builds its own SDK and project folders under the prefix's C: drive
(only C: and D: paths count as absolute to the launcher), runs the launcher
with its output redirected to files, and checks the bytes it wrote and its
exit status. The console case runs the launcher inside tmux, which gives Wine
a real terminal and so a console.

Usage: javalaunch_wine_test.py --wine W --wineserver S --prefix P
           --launcher javalaunch.exe --fake-java fake_java.exe CASE

CASE "prefix" creates the Wine prefix (once; it is kept between runs) and
"shutdown" stops its wineserver. Exit status: 0 passed, 1 failed, 77 skipped.

Wine programs are never piped into this script: a wineserver that outlives
the program keeps such a pipe open and the reader would hang. Every run is
bounded by a time-out.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
RUN_TIMEOUT = 60  # seconds for one launcher run; a warm Wine needs well under one
PREFIX_TIMEOUT = 180


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")


class Sandbox:
    """A Wine environment and a scratch folder on its C: drive."""

    def __init__(self, options):
        self.options = options
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": options.prefix,
            "WINEDEBUG": "-all",
            # Without these Wine offers to install Mono and Gecko, which a
            # machine without a display cannot answer.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        for name in ("FAKE_JAVA_EXIT", "FAKE_JAVA_BINARY", "FAKE_JAVA_LINES",
                     "FAKE_JAVA_SKIP_INPUT", "FAKE_JAVA_CONSOLE_CHECK", "FAKE_JAVA_CLOSE_OUTPUT"):
            self.env.pop(name, None)
        self.drive_c = os.path.join(options.prefix, "drive_c")
        self.root = None

    def __enter__(self):
        check(os.path.isdir(self.drive_c), f"no Wine prefix at {self.options.prefix}")
        self.root = tempfile.mkdtemp(prefix="javalaunch-", dir=self.drive_c)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)

    def windows_path(self, *parts):
        relative = os.path.relpath(os.path.join(self.root, *parts), self.drive_c)
        return "C:\\" + relative.replace("/", "\\")

    def unix_path(self, *parts):
        return os.path.join(self.root, *parts)

    def make_sdk(self, name):
        """An SDK folder whose java.exe is the stand-in; returns its Windows path."""
        bin_dir = self.unix_path(name, "IDE", "jre", "bin")
        os.makedirs(bin_dir)
        shutil.copy(self.options.fake_java, os.path.join(bin_dir, "java.exe"))
        return self.windows_path(name)

    def make_project(self, name, sdk_windows_path):
        os.makedirs(self.unix_path(name), exist_ok=True)
        with open(self.unix_path(name, ".vunaprj"), "wb") as f:
            f.write(b"<project>\r\n  <name>demo</name>\r\n  <sdk>" + sdk_windows_path.encode()
                    + b"</sdk>\r\n</project>\r\n")
        return self.windows_path(name)

    def install_launcher(self, folder):
        """Copies the launcher into a folder of the sandbox; returns its Unix path."""
        os.makedirs(self.unix_path(folder), exist_ok=True)
        target = self.unix_path(folder, "javalaunch.exe")
        shutil.copy(self.options.launcher, target)
        return target

    def run(self, launcher, args, stdin=None, extra_env=None, cwd=None):
        """Runs the launcher with its output in a file; returns (status, stdout bytes)."""
        env = dict(self.env)
        env.update(extra_env or {})
        out_path = self.unix_path("launcher.out")
        err_path = self.unix_path("launcher.err")
        stdin_file = stdin if stdin is not None else subprocess.DEVNULL
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            try:
                status = subprocess.run([self.options.wine, launcher, *args], stdin=stdin_file,
                                        stdout=out, stderr=err, env=env, cwd=cwd or self.root,
                                        timeout=RUN_TIMEOUT).returncode
            except subprocess.TimeoutExpired:
                raise Failure(f"javalaunch {args} did not end within {RUN_TIMEOUT} s")
        with open(out_path, "rb") as f:
            return status, f.read()

    def run_with_input(self, launcher, args, data, extra_env=None):
        path = self.unix_path("launcher.in")
        with open(path, "wb") as f:
            f.write(data)
        with open(path, "rb") as stdin:
            return self.run(launcher, args, stdin=stdin, extra_env=extra_env)


def summary_block(project_argument, summary_line):
    """What the launcher prints before and after the tool, as the C runtime
    writes it in text mode (CR LF line ends)."""
    return (b"\r\n" + b"\r\nProject path : " + project_argument.encode() + b"\r\n"
            + summary_line.encode() + b"\r\n" + b"\r\n")


def tool_arguments(java, jar, project, digit):
    lines = [java, "-jar", jar, project, digit]
    return b"".join(f"fake-java: argv[{i}]={a}\n".encode() for i, a in enumerate(lines))


def tool_exit(code):
    return f"\nfake-java: exit {code}\n".encode()


# --- cases -------------------------------------------------------------------

def case_redirected(options):
    """Summaries, the tool's arguments, its output and standard error with
    bytes that are not text, redirected input and the exit status."""
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        project = box.make_project("my proj", sdk)
        launcher = box.install_launcher("tools dir")
        # More than one 256-byte relay buffer, every byte value, and no "quit".
        data = b"hello\r\nworld \x00\xff\x1b\n" + bytes(range(256)) * 4
        status, output = box.run_with_input(launcher, ["-td", project], data,
                                            {"FAKE_JAVA_EXIT": "7", "FAKE_JAVA_BINARY": "1"})
        summary = summary_block(project, "Project type : Target-Debug")
        expected = (summary
                    + tool_arguments(sdk + "\\IDE\\jre\\bin\\java",
                                     box.windows_path("tools dir", "javalaunch.jar"), project, "2")
                    + b"fake-java: to stderr\n"
                    + b"fake-java: bytes \x00\xff\x1b\x80\x7f\r\n"
                    + b"fake-java: ready\n"
                    + data
                    + tool_exit(7)
                    + summary)
        check_equal(output, expected, "launcher output")
        check_equal(status, 7, "exit status (the tool's)")


def case_build_types(options):
    """Each switch gives its digit and summary line; a relative project is
    resolved against the current directory while the summary shows it as given."""
    cases = [
        ("-s", "1", "Project type : Simulator-Debug"),
        ("-sx", "1", "Project type : Simulator-Debug"),
        ("-td", "2", "Project type : Target-Debug"),
        ("-tr", "3", "Packaging type : Target-Release"),
    ]
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        box.make_project("demo", sdk)
        launcher = box.install_launcher("tools")
        for switch, digit, line in cases:
            status, output = box.run(launcher, [switch, "demo"])
            summary = summary_block("demo", line)
            expected = (summary
                        + tool_arguments(sdk + "\\IDE\\jre\\bin\\java",
                                         box.windows_path("tools", "javalaunch.jar"),
                                         box.windows_path("demo"), digit)
                        + b"fake-java: to stderr\nfake-java: ready\n" + tool_exit(0) + summary)
            check_equal(output, expected, f"output for {switch}")
            check_equal(status, 0, f"exit status for {switch}")


def case_quoted_paths(options):
    """Project paths with a space reach the tool as one argument each, a
    trailing backslash included."""
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        project = box.make_project("my proj", sdk)
        launcher = box.install_launcher("tools")
        java = sdk + "\\IDE\\jre\\bin\\java"
        jar = box.windows_path("tools", "javalaunch.jar")
        for argument, resolved in [("my proj", project), (project + "\\", project + "\\")]:
            status, output = box.run(launcher, ["-s", argument])
            expected_arguments = tool_arguments(java, jar, resolved, "1")
            check(expected_arguments in output,
                  f"for project argument {argument!r} the tool should get\n{expected_arguments!r}\n"
                  f"launcher output:\n{output!r}")
            check_equal(status, 0, f"exit status for {argument!r}")


def case_unread_input(options):
    """A tool that never reads its input must not keep the launcher alive: not
    when the input is a pipe whose writer stays, nor when the input is larger
    than the pipe to the tool can hold."""
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        project = box.make_project("proj", sdk)
        launcher = box.install_launcher("tools")
        env = dict(box.env, FAKE_JAVA_SKIP_INPUT="1", FAKE_JAVA_EXIT="4")
        summary = summary_block(project, "Project type : Simulator-Debug")
        tail = b"fake-java: ready\n" + tool_exit(4) + summary

        out_path = box.unix_path("held.out")
        with open(out_path, "wb") as out:
            process = subprocess.Popen([options.wine, launcher, "-s", project], stdin=subprocess.PIPE,
                                       stdout=out, stderr=subprocess.DEVNULL, env=env, cwd=box.root)
            try:
                status = process.wait(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise Failure("with its input held open the launcher did not end after the tool")
            finally:
                process.stdin.close()
        with open(out_path, "rb") as f:
            output = f.read()
        check(output.endswith(tail), f"held-open input: output ends with {output[-200:]!r}")
        check_equal(status, 4, "exit status with held-open input")

        status, output = box.run_with_input(launcher, ["-s", project], b"x" * (4 << 20),
                                            {"FAKE_JAVA_SKIP_INPUT": "1", "FAKE_JAVA_EXIT": "4"})
        check(output.endswith(tail), f"large unread input: output ends with {output[-300:]!r}")
        check_equal(status, 4, "exit status with large unread input")


def wait_for_bytes(path, expected, process, timeout=RUN_TIMEOUT):
    """Waits until the file holds expected, or the process has ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(path, "rb") as f:
            if expected in f.read():
                return True
        if process.poll() is not None:
            return False
        time.sleep(0.05)
    return False


def case_output_closed(options):
    """A tool that closes its output and goes on reading its input: the
    launcher relays the input until the tool has exited, also input that
    comes well after the output has ended, and then ends with the tool."""
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        project = box.make_project("proj", sdk)
        launcher = box.install_launcher("tools")
        env = dict(box.env, FAKE_JAVA_CLOSE_OUTPUT="1")
        out_path = box.unix_path("closed.out")
        with open(out_path, "wb") as out:
            process = subprocess.Popen([options.wine, launcher, "-s", project], stdin=subprocess.PIPE,
                                       stdout=out, stderr=subprocess.DEVNULL, env=env, cwd=box.root)
            try:
                check(wait_for_bytes(out_path, b"fake-java: ready\n", process),
                      "the tool did not start")
                process.stdin.write(b"one\n")
                process.stdin.flush()
                # The tool closes its output right after "ready"; this line
                # comes long after the launcher has seen the output end.
                time.sleep(2)
                process.stdin.write(b"two\n")
                process.stdin.close()
                status = process.wait(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise Failure("the launcher did not end after the tool that had closed its output")
        with open(out_path, "rb") as f:
            output = f.read()
        summary = summary_block(project, "Project type : Simulator-Debug")
        expected = (summary
                    + tool_arguments(sdk + "\\IDE\\jre\\bin\\java", box.windows_path("tools", "javalaunch.jar"),
                                     project, "1")
                    + b"fake-java: to stderr\nfake-java: ready\n"
                    + summary)
        check_equal(output, expected, "launcher output")
        check_equal(status, 2, "exit status (the number of lines the tool read)")


def case_missing_sdk(options):
    """A project whose SDK does not exist: CreateProcessA fails and the fatal
    report ends the launcher with the error as its exit code."""
    with Sandbox(options) as box:
        project = box.make_project("proj", box.windows_path("no such sdk"))
        launcher = box.install_launcher("tools")
        status, output = box.run(launcher, ["-tr", project])
        head = summary_block(project, "Packaging type : Target-Release")
        report = (b"ERROR: API    = CreateProcess.\n"
                  b"   error code = 2.\n"
                  b"   message    = ")
        check(output.startswith(head + report), f"fatal report expected after the summary:\n{output!r}")
        message = output[len(head + report):]
        check(message.endswith(b".\n") and len(message.strip(b"\r\n.")) > 0,
              f"the report should end with the system's message, got {message!r}")
        check(b"fake-java" not in output, "the tool must not have run")
        check_equal(status, 2, "exit status (ERROR_FILE_NOT_FOUND)")


def case_invalid_arguments(options):
    """Bad arguments print one line and end with status 2, the tool unstarted."""
    cases = [[], ["-s"], ["-s", "demo", "extra"], ["s", "demo"], ["-h", "demo"],
             ["--help", "demo"], ["-t", "demo"], ["-sdk", "demo"], ["-S", "demo"]]
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        box.make_project("demo", sdk)
        launcher = box.install_launcher("tools")
        for args in cases:
            status, output = box.run(launcher, args)
            check_equal(output, b"The arguments are invalid\r\n", f"output for {args}")
            check_equal(status, 2, f"exit status for {args}")


class Tmux:
    """One tmux server of its own; a server just told to stop may still hold
    its socket, so each session gets a fresh one."""

    def __init__(self, sandbox, name):
        self.socket = f"javalaunch-{os.getpid()}-{name}"
        self.env = dict(sandbox.env)
        self.env.setdefault("TERM", "xterm")

    def command(self, *args, timeout=10):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)

    def start(self, shell_command):
        result = self.command("new-session", "-d", "-s", "javalaunch", "-x", "120", "-y", "40",
                              shell_command)
        return result.returncode == 0, result.stderr.decode(errors="replace")

    def screen(self):
        return self.command("capture-pane", "-p", "-t", "javalaunch").stdout.decode(errors="replace")

    def type(self, text):
        self.command("send-keys", "-t", "javalaunch", "-l", text)
        self.command("send-keys", "-t", "javalaunch", "Enter")

    def wait_for(self, predicate, what, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.screen()
            if predicate(screen):
                return screen
            time.sleep(0.1)
        raise Failure(f"{what} did not appear on the console within {timeout} s; screen:\n{self.screen()}")

    def stop(self):
        self.command("kill-server")


def shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def case_console(options):
    """Typed input and console output through ReadConsoleA and WriteConsoleA,
    in a real terminal given by tmux."""
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed, so no terminal for a Wine console")
        return SKIP
    with Sandbox(options) as box:
        sdk = box.make_sdk("sdk")
        project = box.make_project("proj", sdk)
        launcher = box.install_launcher("tools")
        check_tmux = Tmux(box, "check")
        tmux = Tmux(box, "run")
        status_path = box.unix_path("status")
        wine = shell_quote(options.wine)
        # --foreground: otherwise timeout puts Wine in a background process
        # group and the terminal stops it on its first console access.
        script = (
            f"cd {shell_quote(box.root)} || exit 1\n"
            f"if [ \"$1\" = check ]; then\n"
            f"  FAKE_JAVA_CONSOLE_CHECK=1 timeout --foreground {RUN_TIMEOUT} {wine} "
            f"{shell_quote(box.unix_path('sdk', 'IDE', 'jre', 'bin', 'java.exe'))}\n"
            f"else\n"
            f"  FAKE_JAVA_EXIT=5 FAKE_JAVA_LINES=1 timeout --foreground {RUN_TIMEOUT} {wine} "
            f"{shell_quote(launcher)} -td {shell_quote(project)}\n"
            f"fi\n"
            f"echo $? > {shell_quote(status_path)}.tmp && mv {shell_quote(status_path)}.tmp "
            f"{shell_quote(status_path)}\n"
            # Keeps the pane, and so the last screen, until the test reads it.
            f"exec sleep {RUN_TIMEOUT * 2}\n")
        script_path = box.unix_path("run.sh")
        with open(script_path, "w") as f:
            f.write(script)

        def wait_for_status(timeout=RUN_TIMEOUT + 10, required=True):
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                if os.path.exists(status_path):
                    with open(status_path) as f:
                        return int(f.read().strip())
                time.sleep(0.1)
            if not required:
                return None
            raise Failure(f"the program in the console did not end; screen:\n{tmux.screen()}")

        try:
            started, error = check_tmux.start(f"sh {shell_quote(script_path)} check")
            if not started:
                print(f"SKIPPED: tmux could not start a session: {error.strip()}")
                return SKIP
            if wait_for_status() != 0 or "console check: ok" not in check_tmux.screen():
                print("SKIPPED: Wine gives no working console in this terminal; screen:\n"
                      + check_tmux.screen())
                return SKIP
            check_tmux.stop()
            os.remove(status_path)

            started, error = tmux.start(f"sh {shell_quote(script_path)}")
            check(started, f"tmux could not start the launcher: {error}")
            screen = tmux.wait_for(lambda s: "fake-java: ready" in s, "the tool's output")
            for text in ["Project path : " + project, "Project type : Target-Debug",
                         "fake-java: argv[3]=" + project, "fake-java: argv[4]=2", "fake-java: to stderr"]:
                check(text in screen, f"{text!r} missing from the console:\n{screen}")

            tmux.type("hello console")
            tmux.wait_for(lambda s: "fake-java: line [hello console]" in s, "the typed line echoed by the tool")
            tmux.type("quit")
            tmux.wait_for(lambda s: "fake-java: exit 5" in s, "the tool's end")
            # The input thread sits in ReadConsoleA and lets go at the next key,
            # or takes it to the tool if the tool has not quite gone yet: press
            # until the launcher ends, as a user would.
            status = None
            presses = 0
            while status is None and presses < 20:
                tmux.command("send-keys", "-t", "javalaunch", "Enter")
                presses += 1
                status = wait_for_status(timeout=2, required=False)
            if status is None:
                status = wait_for_status()
            print(f"the launcher ended after {presses} key press(es) once the tool had gone")
            screen = tmux.screen()
            check(screen.count("Project type : Target-Debug") >= 2,
                  f"the summary should be shown again after the tool:\n{screen}")
            check("ERROR: API" not in screen, f"unexpected fatal report:\n{screen}")
            check_equal(status, 5, "exit status (the tool's)")
        finally:
            check_tmux.stop()
            tmux.stop()


def case_prefix(options):
    if os.path.isdir(os.path.join(options.prefix, "drive_c", "windows")):
        print(f"reusing the Wine prefix {options.prefix}")
        return 0
    print(f"creating the Wine prefix {options.prefix}")
    env = Sandbox(options).env
    try:
        subprocess.run([options.wine, "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=PREFIX_TIMEOUT,
                       check=True)
        # wineboot returns before the prefix is fully written; the server ends
        # when it is.
        subprocess.run([options.wineserver, "-w"], env=env, timeout=PREFIX_TIMEOUT, check=True)
    except (subprocess.SubprocessError, OSError) as error:
        shutil.rmtree(options.prefix, ignore_errors=True)
        raise Failure(f"could not create the Wine prefix: {error}")
    return 0


def case_shutdown(options):
    if os.path.isdir(options.prefix):
        subprocess.run([options.wineserver, "-k"], env=Sandbox(options).env, timeout=30)
    return 0


CASES = {
    "prefix": case_prefix,
    "shutdown": case_shutdown,
    "redirected": case_redirected,
    "build_types": case_build_types,
    "quoted_paths": case_quoted_paths,
    "unread_input": case_unread_input,
    "output_closed": case_output_closed,
    "missing_sdk": case_missing_sdk,
    "invalid_arguments": case_invalid_arguments,
    "console": case_console,
}


def main():
    parser = argparse.ArgumentParser()
    for name in ("--wine", "--wineserver", "--prefix", "--launcher", "--fake-java"):
        parser.add_argument(name, required=True)
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args()
    for path in (options.launcher, options.fake_java):
        if not os.path.isfile(path):
            print(f"FAILED: {path} has not been built")
            return 1
    try:
        result = CASES[options.case](options)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    return result or 0


if __name__ == "__main__":
    sys.exit(main())
