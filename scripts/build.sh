#!/usr/bin/env bash
# Installs the dependencies, builds Vellumor in Release and installs the VST3
# and LV2 bundles into the user's plug-in folders.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLUMOR_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target Vellumor_VST3 Vellumor_LV2 Vellumor_Standalone

artefacts="$build/Vellumor_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vellumor.vst3" "$HOME/.lv2/Vellumor.lv2"
cp -r "$artefacts/VST3/Vellumor.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Vellumor.lv2" "$HOME/.lv2/"

echo
echo "Installed: $HOME/.vst3/Vellumor.vst3"
echo "Installed: $HOME/.lv2/Vellumor.lv2"
echo "Standalone app: $(cd "$artefacts/Standalone" && pwd)/Vellumor"
