#!/usr/bin/env bash
# Installs the built bundles with scripts/install-bundles.sh into a scratch home and validates
# the installed Thrumwell.lv2 as an LV2 host finds it: lv2_validate (Debian's lv2-dev, the
# bundle's turtle against the installed LV2 schemas) must report no error and no warning, and
# lilv must discover the plug-in by its URI in that home's ~/.lv2.
#
#   ValidateBundle.sh INSTALL_SCRIPT ARTEFACTS_DIR PLUGIN_URI
set -euo pipefail

install_script="$1"
artefacts="$2"
uri="$3"

for tool in lv2_validate lv2ls lv2info; do
    command -v "$tool" > /dev/null || { echo "ValidateBundle: $tool missing (scripts/setup.sh installs it)"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/thrumwell-lv2-validate.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"

bash "$install_script" "$artefacts"
bundle="$HOME/.lv2/Thrumwell.lv2"

set +e
report="$(lv2_validate "$bundle"/*.ttl 2>&1)"
status=$?
set -e
echo "$report" | grep -v '^Skipping file' || true

summary="$(echo "$report" | grep -E '^Found [0-9]+ errors' || true)"
if [ $status -ne 0 ] || [ -z "$summary" ] || ! echo "$summary" | grep -q '^Found 0 errors' \
    || echo "$report" | grep -qiE '^(error|warning):'; then
    echo "ValidateBundle: lv2_validate rejects the installed bundle (exit $status)"
    exit 1
fi

# Discovery through lilv, the library most hosts use, from the installed bundle alone (plus the
# system's LV2 schema bundles).
export LV2_PATH="$HOME/.lv2:/usr/lib/lv2"
if [ "$(lv2ls | grep -cxF "$uri")" != 1 ]; then
    echo "ValidateBundle: lilv does not find $uri in $HOME/.lv2"
    lv2ls
    exit 1
fi
info="$(lv2info "$uri")"
if ! echo "$info" | grep -q "Class: *Instrument Plugin"; then
    echo "ValidateBundle: lilv does not see $uri as an instrument:"
    echo "$info" | head -20
    exit 1
fi

echo "ValidateBundle: $summary; lilv finds $uri as an instrument"
