# Installs the Debian packages a script needs, once per run of apt-get update.
# As root it installs what is missing; otherwise it names the packages and stops.

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
        # NB: a minimal Debian has no sudo; su is always there.
        echo "Install them as root, then run this again:" >&2
        echo "  su -c 'apt-get update && apt-get install -y ${missing[*]}'" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    if [ -z "${TRAILGRID_APT_UPDATED:-}" ]; then
        apt-get update
        export TRAILGRID_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# What every build needs; jq and gnuplot-nox for the test of scripts/bench's
# report; pybind11-dev, python3-dev and python3-numpy for the Python module,
# python3-pytest, python3-distributed and python3-matplotlib for its tests.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev jq gnuplot-nox
    pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed python3-matplotlib)

# What the demo alone needs.
DEMO_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev)
