#!/usr/bin/env python3
"""Rates every level one to five stars by how often a player gets through it.

    python3 tools/levels/rate.py [BUILD]          play, write content/levels/ratings.json
    python3 tools/levels/rate.py [BUILD] --check  play, exit 1 if a rating moved
    python3 tools/levels/rate.py [BUILD] --table  play, print the table only

Each level is played whole by the game itself (BUILD/skyramp, default
build/) with the automated driver's human profile: it reacts late, misjudges
a little and never presses retry. It drives every level with each of the
VEHICLES over each of the SEEDS (the seed moves its misjudgements and the
level's random choices), and the share it wins sets the stars by STARS. The
runs are deterministic, so the same levels give the same file.
"""

import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

SEEDS = [1, 2, 3]
VEHICLES = [0, 3, 6]
SECONDS = 300
# A win rate at or above the n-th threshold gives n + 1 stars; below the last, five.
STARS = [0.9, 0.75, 0.55, 0.3]
MODES = ["Career", "Gt Stunt", "Mega Ramp"]
NAME_KEYS = ["LevelName", "GtStunt_LevelName", "mega_LevelName"]
OUT = "levels/ratings.json"


def stars(wins, runs):
    rate = wins / runs if runs else 0
    for n, t in enumerate(STARS):
        if rate >= t - 1e-9:
            return n + 1
    return len(STARS) + 1


def level_counts():
    with open(os.path.join(kit.CONTENT, "scenes", "GamePlay.json"), encoding="utf-8") as f:
        scene = json.load(f)
    counts = [0, 0, 0]
    todo = [scene]
    while todo:
        o = todo.pop()
        if isinstance(o, dict):
            if o.get("type") == "MyLevelManager":
                for m, k in enumerate(NAME_KEYS):
                    counts[m] = len(o.get(k, []))
            todo.extend(o.values())
        elif isinstance(o, list):
            todo.extend(o)
    return counts


def play(binary, mode, level, vehicle, seed):
    with tempfile.TemporaryDirectory(prefix="skyramp-rate-") as data:
        out = subprocess.run([binary, "--headless", "--data", data, "--mode", str(mode), "--level", str(level),
                              "--vehicle", str(vehicle), "--seed", str(seed), "--autopilot", "--driver", "human",
                              "--seconds", str(SECONDS)], capture_output=True, text=True).stdout
    result = [l for l in out.splitlines() if l.startswith("result:")]
    return bool(result) and result[-1].startswith("result: win")


def rate(binary):
    counts = level_counts()
    jobs = [(m, l, v, s) for m in range(3) for l in range(counts[m]) for v in VEHICLES for s in SEEDS]
    with ThreadPoolExecutor(max_workers=max(1, (os.cpu_count() or 2) // 2)) as pool:
        wins = list(pool.map(lambda j: play(binary, *j), jobs))
    modes = {}
    for (m, l, v, s), won in zip(jobs, wins):
        rows = modes.setdefault(MODES[m], [])
        while len(rows) <= l:
            rows.append({"level": len(rows) + 1, "wins": 0, "runs": 0})
        rows[l]["wins"] += int(won)
        rows[l]["runs"] += 1
    for rows in modes.values():
        for row in rows:
            row["stars"] = stars(row["wins"], row["runs"])
    return {"comment": ("Difficulty of every level, one to five stars, from the human driver profile's wins over "
                        "the seeds and vehicles below (tools/levels/rate.py). The level list shows the stars."),
            "driver": "human", "seeds": SEEDS, "vehicles": VEHICLES, "seconds": SECONDS, "thresholds": STARS,
            "modes": modes}


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    build = args[0] if args else os.path.join(kit.ROOT, "build")
    binary = os.path.join(build, "skyramp")
    doc = rate(binary)
    if "--table" in argv:
        for mode, rows in doc["modes"].items():
            for row in rows:
                print("%-9s %2d  %d/%d  %s" % (mode, row["level"], row["wins"], row["runs"], "*" * row["stars"]))
        return 0
    text = json.dumps(doc, indent=1) + "\n"
    return kit.write_or_check("rate.py", {OUT: text}, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
