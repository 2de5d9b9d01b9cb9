#!/usr/bin/env bash
# Builds the VST3 plug-in in Release and installs the bundle into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Quarvel_VST3 -j"$(nproc)"

bundle=build/plugin/Quarvel_artefacts/Release/VST3/QUARVEL.vst3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/QUARVEL.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/QUARVEL.vst3"
