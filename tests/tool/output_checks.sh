# Checks of a command's output for the tool's end-to-end scripts, which
# source this file and count their failures in $failures.

# run EXPECTED_STATUS ARGS...: runs the tool, keeps its output (without
# carriage returns) in out.txt, and checks the status.
run() {
    expected=$1
    shift
    "$@" >out.raw 2>&1
    status=$?
    tr -d '\r' <out.raw >out.txt
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $* exited $status, expected $expected"
        sed 's/^/  | /' out.txt
        failures=$((failures + 1))
    fi
}

# has PATTERN...: each extended regular expression matches a line of out.txt.
has() {
    for pattern in "$@"; do
        if ! grep -Eq -- "$pattern" out.txt; then
            echo "FAIL: no line matches /$pattern/ in the output of the last command:"
            sed 's/^/  | /' out.txt
            failures=$((failures + 1))
        fi
    done
}

lacks() {
    if grep -Eq -- "$1" out.txt; then
        echo "FAIL: a line matches /$1/ in the output of the last command"
        failures=$((failures + 1))
    fi
}
