"""The --check mode shared by the content scripts that write into a folder given on the command line:
the script is run into a temporary folder and its output compared byte for byte with what ships."""
import filecmp
import os
import sys
import tempfile


def check_against_shipped(sub, files, main):
    """Runs `main` (which reads its output folder from sys.argv[1]) into a temporary folder and exits
    1, naming each file, when content/<sub> does not hold exactly what it makes."""
    shipped = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", sub)
    with tempfile.TemporaryDirectory() as tmp:
        sys.argv[1:] = [tmp]
        main()
        made = os.path.join(tmp, sub)
        stale = [f for f in files if not os.path.exists(os.path.join(shipped, f))
                 or not filecmp.cmp(os.path.join(made, f), os.path.join(shipped, f), shallow=False)]
    for f in stale:
        print("content/%s/%s differs from what the script makes; run it again" % (sub, f))
    sys.exit(1 if stale else 0)
