#!/usr/bin/env python3
"""Seeds and dictionaries of the fuzz targets, made from the sources and the shipped content.

    tools/fuzz_inputs.py OUT_DIR

writes into OUT_DIR:
  content.dict   the hand-written fuzz/content.dict, plus every registered component type, every
                 authored field name and every enumerator name found in engine/ and game/
  settings.dict  the field names the settings reader asks for, and the enumerator names
  seeds-content/ one input per shipped scene (as the level scene) and per shipped prefab or
                 screen (as prefab "a" under an empty scene), compacted
  seeds-settings/ the shipped settings assets, compacted

Running it again over its own output changes nothing; stale seeds of removed content are deleted.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
COMPONENT = re.compile(r'REGISTER_COMPONENT\w*\(\s*([A-Za-z_][A-Za-z0-9_:]*)')
FIELD = re.compile(r'\.Add\(\s*"([^"\\]+)"')
SETTING = re.compile(r'\b(?:Field|Enum|Object)\(\s*"([^"\\]+)"')
ENUMERATOR = re.compile(r'\{\s*"([^"\\]+)"\s*,\s*[A-Za-z_][A-Za-z0-9_:]*\s*\}')


def sources():
    for folder in ("engine", "game"):
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                yield path.read_text(encoding="utf-8", errors="replace")


def quoted(word):
    return '"\\"' + word.replace("\\", "\\\\").replace('"', '\\"') + '\\""'


def write_if_changed(path, text):
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def compact(path):
    return json.dumps(json.loads(path.read_text(encoding="utf-8")), separators=(",", ":"))


def write_seeds(folder, seeds):
    folder.mkdir(parents=True, exist_ok=True)
    wanted = set()
    for name, data in seeds:
        wanted.add(name)
        target = folder / name
        if not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)
    for stale in folder.iterdir():
        if stale.name not in wanted:
            stale.unlink()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    components, fields, settings, enumerators = set(), set(), set(), set()
    for text in sources():
        for m in COMPONENT.finditer(text):
            components.add(m.group(1).split("::")[-1])
        fields.update(FIELD.findall(text))
        settings.update(SETTING.findall(text))
        for line in text.splitlines():
            if "DR_ENUM_NAMES" in line or "Enum(" in line or line.strip().startswith("{{"):
                enumerators.update(ENUMERATOR.findall(line))

    base = (ROOT / "fuzz" / "content.dict").read_text(encoding="utf-8").splitlines()
    content = list(dict.fromkeys(base + [quoted(w) for w in sorted(components | fields | enumerators)]))
    write_if_changed(out / "content.dict", "\n".join(content) + "\n")
    setting_words = ['"{"', '"}"', '"true"', '"false"', '"1e39"', '"-0"'] + [
        quoted(w) for w in sorted(settings | enumerators)
    ]
    write_if_changed(out / "settings.dict", "\n".join(dict.fromkeys(setting_words)) + "\n")

    content_root = ROOT / "content"
    seeds = []
    for scene in sorted((content_root / "scenes").rglob("*.json")):
        name = "scene-" + "-".join(scene.relative_to(content_root / "scenes").with_suffix("").parts)
        seeds.append((name, compact(scene).encode()))
    for folder in ("prefabs", "ui"):
        for prefab in sorted((content_root / folder).rglob("*.json")):
            name = folder + "-" + "-".join(prefab.relative_to(content_root / folder).with_suffix("").parts)
            seeds.append((name, b'{"objects":[]}\0' + compact(prefab).encode()))
    write_seeds(out / "seeds-content", seeds)
    write_seeds(
        out / "seeds-settings",
        [(p.stem, compact(p).encode()) for p in sorted((content_root / "settings").glob("*.json"))],
    )


if __name__ == "__main__":
    main()
