#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build ccache g++ pkg-config
  # the second compiler: clang 14 with its sanitizer and libFuzzer runtimes,
  # its OpenMP runtime (the benchmarks) and the symbolizer of its reports
  clang libclang-rt-14-dev libomp-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the system calls
  libxerces-c-dev libantlr3c-dev antlr3 angelscript-dev
  libcairo2-dev libpixman-1-dev libpng-dev zlib1g-dev
  libfontconfig-dev libfreetype-dev libicu-dev fonts-liberation2
  portaudio19-dev libportmidi-dev libtag1-dev libssl-dev
  libcpp-httplib-dev libtinyxml2-dev libexpat1-dev libminiupnpc-dev
  # the session bus the plug-ins reach the desktop portal over, and the bus
  # and the fake portal (python3-dbus over GLib's main loop) of its tests
  libdbus-1-dev dbus-daemon python3-dbus python3-gi
  # the gateway the UPnP tests map a port on, in network namespaces of
  # their own (iproute2), with the nftables tables it writes its rules to
  miniupnpd nftables iproute2
  # the trusted certificates HTTPS servers are verified against, and openssl,
  # with which the URL loading tests make a certificate of their own
  ca-certificates openssl
  libsamplerate0-dev libsndfile1-dev libeigen3-dev libutfcpp-dev
  # the lock-free queue between the audio thread and the MIDI output worker
  libboost-dev
  # the X11 back end of the GUI, and what its tests drive and read it with
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxkbcommon-dev libxtst-dev libxfixes-dev
  xvfb x11-utils xauth
  # OpenGL views (GLX on the X server, Mesa's llvmpipe under Xvfb), GLU for
  # their projections and an off-screen context for pixel tests; xclip reads
  # and sets the clipboard the text fields share with other programs
  # (Mesa's GLX vendor library and its software DRI drivers draw the GLX
  # windows: llvmpipe, and softpipe, which the sanitizer builds' tests use)
  libgl-dev libglx-dev libglx-mesa0 libgl1-mesa-dri libglu1-mesa-dev libosmesa6-dev libegl-dev xclip
  # tools the tests check against (xdotool drives the standalone program
  # through XTEST as a user would)
  # (openbox is the window manager the window tests run it under; wmctrl
  # asks it to close a window as its close button does)
  xdotool openbox wmctrl pngcheck imagemagick librsvg2-bin libxml2-utils sox libsox-fmt-all flac sndfile-programs locales python3 util-linux coreutils xdg-user-dirs
  # xdg-open, through which the standalone opens files, folders and web
  # pages ("Open Containing Folder", a skin's links)
  xdg-utils
  # reference libraries the tests and benchmarks compare against
  libfftw3-dev libflac-dev libtbb-dev librsvg2-dev libzita-convolver-dev
  # the outside peer of the stream codec's benchmark (size and speed)
  wavpack libwavpack-dev
  # filter designs and responses the effects' tests check against, and the
  # principal component analyses and triangulations of the PCA tests
  python3-numpy python3-scipy
  # real VST2 plug-ins the VST2 host's tests and benchmark load
  dpf-plugins-vst dragonfly-reverb-vst amsynth lsp-plugins-vst
  # the VST3 interface headers the VST3 host is built against, and JUCE with
  # its CMake package, from which the tests build an outside VST3 peer
  juce-modules-source-data juce-modules-source
  # a real Linux host the plug-in deliverables' tests load, scan and render
  # through (its VST scanners and its headless Lua session tool)
  ardour
  # a real audio server the device tests stream through (JACK's dummy
  # driver) and the ALSA tools; the standalone program routes ALSA's and
  # JACK's own messages to its log
  jackd2 libjack-jackd2-dev alsa-utils libasound2-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
