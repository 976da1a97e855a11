#!/bin/sh
# Regenerate every asset of the game: pictures, then sounds and particles when their
# generators are present, and the desktop icon. Arguments are passed to the picture generator (file-name filter).
set -e
here=$(cd "$(dirname "$0")" && pwd)

/usr/bin/python3 "$here/pictures/make_pictures.py" "$@"

if [ $# -eq 0 ]; then
    if [ -f "$here/sounds/make_sounds.sh" ]; then
        bash "$here/sounds/make_sounds.sh"
    fi
    if [ -f "$here/particles/make_particles.py" ]; then
        /usr/bin/python3 "$here/particles/make_particles.py"
    fi
    # The desktop icon (packaging/icons), not an asset of the game itself.
    /usr/bin/python3 "$here/icons.py"
fi
