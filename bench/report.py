#!/usr/bin/env python3
"""The table of bench/run, from the figures of one or more runs.

    bench/report.py [--write ROOT] [--about TEXT] RUN_FOLDER...

Each RUN_FOLDER holds one run's figures (bench.json from txr_bench, and the
"key value" files of txr_measure, txr_xbench and txr_viewbench). Each row of
the table is the run whose figure for that row is the median of the runs',
and the spread column gives the lowest and highest of them, so a row never
mixes runs. With --write, the table goes into ROOT/bench/RESULTS.md and a
paragraph of its figures into ROOT/README.md, each between its marker
comments; nothing else of either file changes.
"""
import argparse
import json
import os
import re
import sys


def verdict(ok):
    return "met" if ok else "MISSED"


def figures(folder, name):
    out = {}
    with open(os.path.join(folder, name)) as f:
        for line in f:
            if line.strip():
                k, v = line.split()
                out[k] = float(v)
    return out


def bench_times(folder):
    """The fastest of each benchmark's repetitions, in microseconds."""
    data = json.load(open(os.path.join(folder, "bench.json")))
    runs = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("benchmark %s failed: %s" % (b["name"], b.get("error_message")))
        if b.get("run_type", "iteration") != "iteration":
            continue  # the library's own aggregates; the fastest run is taken here
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        runs.setdefault(b["run_name"].replace("/real_time", ""), []).append(b["real_time"] * scale)
    return {name: min(values) for name, values in runs.items()}


class Row:
    """One row: `key` is the figure the row is judged and ordered by, shown
    in the spread column with `key_format`."""

    def __init__(self, measure, result, detail, target, met, key, key_format):
        self.measure, self.result, self.detail, self.target, self.met = measure, result, detail, target, met
        self.key, self.key_format = key, key_format
        self.low = self.high = key  # over the runs
        self.spread = ""


def rows_of(folder):
    rows = []
    times = bench_times(folder)

    def add(*args):
        rows.append(Row(*args))

    # The refresh against two floors: the project's (the same calls made
    # plainly) and the physical one (the least work that gives the same
    # lines, order and widths). Faster platform code speeds up the first as
    # well, so the second is the measure of what is left.
    for n in [0, 8, 9, 64, 512, 2728]:
        r, f, p = times["refresh/%d" % n], times["floor/%d" % n], times["physical_floor/%d" % n]
        add("refresh N=%d, against the floor" % n, "%.1f us" % r, "floor %.1f us, ratio %.2f" % (f, r / f),
            "ratio <= 1.5", verdict(r / f <= 1.5), r / f, "%.2f")
        if n >= 64:
            add("refresh N=%d, against the physical floor" % n, "%.1f us" % r,
                "physical floor %.1f us, ratio %.2f" % (p, r / p), "ratio <= 3", verdict(r / p <= 3), r / p, "%.2f")
    per512 = times["refresh/512"] / 512
    per2728 = times["refresh/2728"] / 2728
    add("refresh time / N", "%.2f us at 512, %.2f us at 2728" % (per512, per2728),
        "growth %.2fx per station" % (per2728 / per512), "linear (about 1x)", verdict(per2728 / per512 <= 1.5),
        per2728 / per512, "%.2f")
    for n in [64, 2728]:
        r, f = times["insert/%d" % n], times["insert_floor/%d" % n]
        add("list box insert N=%d" % n, "%.1f us" % r, "floor %.1f us, ratio %.2f" % (f, r / f), "-", "-", r / f,
            "%.2f")
    r, f = times["menu_bar"], times["menu_bar_floor"]
    add("menu bar repaint (DrawMenuBar)", "%.1f us" % r, "floor %.1f us, ratio %.2f" % (f, r / f), "-", "-", r / f,
        "%.2f")
    for name, label, small, large in [("cost_bindery_plain", "bindery scan, plain names", 20000, 40000),
                                      ("cost_bindery_types", "bindery scan, one name many types", 16000, 32000),
                                      ("cost_help_wrap", "help wrap, one long word", 1000, 2000),
                                      ("cost_profile", "profile read, one long section", 5000, 10000)]:
        a, b = times["%s/%d" % (name, small)], times["%s/%d" % (name, large)]
        add("cost: %s" % label, "%.2fx" % (b / a), "%.0f us at %d, %.0f us at %d" % (a, small, b, large),
            "2N / N near 2", verdict(b / a <= 2.6), b / a, "%.2f")
    add("launch to WinExec", "%.1f us" % times["launch_to_winexec"], "viewer missing, WinExec fails fast", "-", "-",
        times["launch_to_winexec"], "%.1f us")
    add("WinExec of viewer.exe", "%.1f us" % times["winexec_viewer"], "spawn only, no wait", "-", "-",
        times["winexec_viewer"], "%.0f us")
    for edition in ("corvale", "spindar"):
        s = figures(folder, "startup-%s.txt" % edition)
        add("headless start-up to first idle (%s)" % edition, "%.1f ms" % s["startup_ms_median"],
            "median of its starts, min %.1f ms, to exit" % s["startup_ms_min"], "< 100 ms",
            verdict(s["startup_ms_median"] < 100), s["startup_ms_median"], "%.1f ms")
    for edition in ("corvale", "spindar"):
        mib = figures(folder, "peak-%s.txt" % edition)["peak_rss_kib"] / 1024
        add("headless peak RSS, 2728 stations (%s)" % edition, "%.1f MiB" % mib, "start, refresh at 61 s, end",
            "< 32 MiB", verdict(mib < 32), mib, "%.1f MiB")
    i = figures(folder, "idle-corvale.txt")
    add("headless idle CPU (corvale)", "%.4f %%" % i["idle_cpu_percent"],
        "%.4f CPU s over %.0f s real time" % (i["idle_cpu_seconds"], i["idle_wall_seconds"]), "< 0.1 %",
        verdict(i["idle_cpu_percent"] < 0.1), i["idle_cpu_percent"], "%.4f %%")
    for wm in ("bare", "openbox"):
        if not os.path.exists(os.path.join(folder, "xmap-%s.txt" % wm)):
            continue
        m = figures(folder, "xmap-%s.txt" % wm)
        floor = m["first_map_ms_median_2"]
        where = "Xvfb, no window manager" if wm == "bare" else "Xvfb, openbox"
        for k, edition in ((0, "corvale"), (1, "spindar")):
            ratio = m["first_map_ratio_%d" % k]  # the median of the runs' own ratios
            add("X first map (%s), %s" % (edition, where), "%.1f ms" % m["first_map_ms_median_%d" % k],
                "SDL2 floor %.1f ms, ratio %.3f, paired" % (floor, ratio), "ratio <= 1.15", verdict(ratio <= 1.15),
                ratio, "%.3f")
    xi = figures(folder, "xidle-corvale.txt")
    add("X idle CPU (corvale)", "%.4f %%" % xi["idle_cpu_percent"],
        "%.4f CPU s over %.0f s real time" % (xi["idle_cpu_seconds"], xi["idle_wall_seconds"]), "< 0.1 %",
        verdict(xi["idle_cpu_percent"] < 0.1), xi["idle_cpu_percent"], "%.4f %%")
    xs = figures(folder, "xserver-idle.txt")
    if xs:
        extra = xs["server_cpu_seconds"] - xs["server_alone_cpu_seconds"]
        add("X server beside an idle desk, 1 s interval, 2728", "%.4f CPU s" % xs["server_cpu_seconds"],
            "over %.0f s; the server alone %.4f CPU s; the desk itself %.4f %% (a refresh a second)"
            % (xs["server_wall_seconds"], xs["server_alone_cpu_seconds"], xs["desk_cpu_percent"]),
            "extra < 0.001 CPU s", verdict(extra < 0.001), xs["server_cpu_seconds"], "%.4f CPU s")
    xr = figures(folder, "xrss-corvale.txt")
    add("X peak RSS, 2728 stations (corvale)", "%.1f MiB" % (xr["peak_rss_kib"] / 1024),
        "%.1f MiB resident after 10 s" % (xr["rss_kib"] / 1024), "< 32 MiB", verdict(xr["peak_rss_kib"] / 1024 < 32),
        xr["peak_rss_kib"] / 1024, "%.1f MiB")
    xu = figures(folder, "xupdate-corvale.txt")
    xf = figures(folder, "xupdate-floor.txt")
    update_ratio = xu["update_ms_median"] / xf["update_ms_median"]
    add("X UpdateNow! to last repaint, 2728", "%.2f ms" % xu["update_ms_median"],
        "median, min %.2f ms, %.0f damage reports; repaint floor %.2f ms, ratio %.2f"
        % (xu["update_ms_min"], xu["update_damage_median"], xf["update_ms_median"], update_ratio), "ratio <= 1.5",
        verdict(update_ratio <= 1.5), update_ratio, "%.2f")
    if os.path.getsize(os.path.join(folder, "view.txt")):
        v = figures(folder, "view.txt")
        add("X Enter to the station's first frame", "%.1f ms" % v["program_ms_median"],
            "xtigervncviewer floor %.1f ms, ratio %.3f (quartiles %.3f-%.3f), paired"
            % (v["floor_ms_median"], v["program_ratio"], v["program_ratio_q1"], v["program_ratio_q3"]),
            "ratio <= 1.1", verdict(v["program_ratio"] <= 1.1), v["program_ratio"], "%.3f")
        if "remmina_ms_median" in v:
            ahead = v["program_ms_median"] < v["remmina_ms_median"]
            add("X Remmina to the station's first frame", "%.1f ms" % v["remmina_ms_median"],
                "%.3f x the floor; the program %s" % (v["remmina_ratio"], "ahead" if ahead else "behind"),
                "program ahead", verdict(ahead), v["remmina_ratio"], "%.3f")
    for peer in open(os.path.join(folder, "peers.txt")).read().split():
        m = figures(folder, "peer-map-%s.txt" % peer)
        r = figures(folder, "peer-rss-%s.txt" % peer)
        i = figures(folder, "peer-idle-%s.txt" % peer)
        add("peer %s: first map" % peer, "%.1f ms" % m["first_map_ms_median_0"],
            "%.2f x the program's" % m["first_map_ratio_0"], "-", "-", m["first_map_ratio_0"], "%.2f")
        add("peer %s: RSS after 10 s" % peer, "%.1f MiB" % (r["rss_kib"] / 1024),
            "%.2f x the program's" % (r["rss_kib"] / xr["rss_kib"]), "-", "-", r["rss_kib"] / xr["rss_kib"], "%.2f")
        idle = i["idle_cpu_percent"] / max(xi["idle_cpu_percent"], 1e-6)
        add("peer %s: idle CPU" % peer, "%.4f %%" % i["idle_cpu_percent"], "%.1f x the program's" % idle, "-", "-",
            idle, "%.1f")
    return rows


def combine(per_run):
    """Each row from the run holding its median figure, with the spread."""
    combined = []
    for first in per_run[0]:
        same = sorted((row for rows in per_run for row in rows if row.measure == first.measure),
                      key=lambda row: row.key)
        median = same[(len(same) - 1) // 2]
        median.low, median.high = same[0].key, same[-1].key
        if len(same) > 1:
            median.spread = (median.key_format % median.low) + " to " + (median.key_format % median.high)
        combined.append(median)
    return combined


def table(rows, runs):
    head = ("measure", "result", "detail", "target", "met", "over %d runs" % runs if runs > 1 else "")
    cells = [(r.measure, r.result, r.detail, r.target, r.met, r.spread) for r in rows]
    if runs <= 1:
        head, cells = head[:5], [c[:5] for c in cells]
    w = [max(len(c[k]) for c in cells + [head]) for k in range(len(head))]
    fmt = "| " + " | ".join(["%s"] * len(head)) + " |"
    lines = [fmt % tuple(h.ljust(w[k]) for k, h in enumerate(head)), fmt % tuple("-" * w[k] for k in range(len(head)))]
    lines += [fmt % tuple(v.ljust(w[k]) for k, v in enumerate(c)) for c in cells]
    return "\n".join(lines)


def replace_between(path, begin, end, text):
    content = open(path).read()
    pattern = re.compile(re.escape(begin) + r".*?" + re.escape(end), re.S)
    if not pattern.search(content):
        sys.exit("bench/report.py: %s lacks the markers %s and %s" % (path, begin, end))
    content = pattern.sub(lambda _: begin + "\n" + text + "\n" + end, content, count=1)
    with open(path, "w") as f:
        f.write(content)


def span(rows, measures, fmt):
    """"a to b" (or "a") of the key figures of the rows named."""
    keys = sorted(r.key for r in rows if r.measure in measures)
    if not keys:
        return "-"
    low, high = fmt % keys[0], fmt % keys[-1]
    return low if low == high else low + " to " + high


def spread_of(rows, measures, fmt):
    """The lowest and highest figure over the runs of the rows named."""
    found = [r for r in rows if r.measure in measures and r.spread]
    if not found:
        return ""
    return "%s to %s" % (fmt % min(r.low for r in found), fmt % max(r.high for r in found))


def readme_paragraph(rows, runs, about):
    by = {r.measure: r for r in rows}

    def between(measures, fmt):
        text = span(rows, measures, fmt)
        spread = spread_of(rows, measures, fmt)
        return text + (" (%s over the %d runs)" % (spread, runs) if spread else "")

    maps = [r.measure for r in rows if r.measure.startswith("X first map")]
    floor_rows = ["refresh N=%d, against the floor" % n for n in (64, 512, 2728)]
    small_rows = ["refresh N=%d, against the floor" % n for n in (0, 8, 9)]
    physical_rows = ["refresh N=%d, against the physical floor" % n for n in (64, 512, 2728)]
    parts = []
    parts.append("Measured by `bench/run` (%s; each figure the median of %d runs, `bench/RESULTS.md`): "
                 % (about, runs))
    if maps:
        parts.append("on X (Xvfb) the main window maps %s times as late as a minimal SDL2 program that shows one "
                     "window, with and without openbox. " % between(maps, "%.2f"))
    peers = sorted({r.measure.split(":")[0][5:] for r in rows if r.measure.startswith("peer ")})
    for peer in peers:
        m, rss, idle = (by.get("peer %s: %s" % (peer, k)) for k in ("first map", "RSS after 10 s", "idle CPU"))
        if m and rss and idle:
            name = {"veyon-master": "Veyon Master", "remmina": "Remmina"}.get(peer, peer)
            parts.append("%s maps %.1f times as late, holds %.1f times the memory after 10 s (summed over its "
                         "processes) and uses %.1f times the idle CPU. " % (name, m.key, rss.key, idle.key))
    if "X peak RSS, 2728 stations (corvale)" in by and "X idle CPU (corvale)" in by:
        parts.append("With 2728 stations the program's peak is %s, and idle on X it uses %s of one core. "
                     % (by["X peak RSS, 2728 stations (corvale)"].result, by["X idle CPU (corvale)"].result))
    parts.append("A refresh of 64 to 2728 stations takes %s times the time of the same lines made plainly with "
                 "the same calls (the project's floor) and %s times the least work that gives them (the physical "
                 "floor); an empty or nine-station refresh %s times the project's floor. "
                 % (between(floor_rows, "%.2f"), between(physical_rows, "%.2f"), between(small_rows, "%.2f")))
    if "X UpdateNow! to last repaint, 2728" in by:
        u = by["X UpdateNow! to last repaint, 2728"]
        parts.append("UpdateNow! with 2728 stations reaches its last repaint in %s, %s times a plain repaint of "
                     "the window. " % (u.result, between([u.measure], "%.2f")))
    missed = [r.measure for r in rows if r.met == "MISSED"]
    parts.append("Targets missed in this run: %s." % ("; ".join(missed) if missed else "none"))
    return wrap("".join(parts))


def wrap(text):
    """Lines of at most 100 characters, as the project's prose is wrapped."""
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > 100:
            lines.append(line)
            line = word
        else:
            line = line + " " + word if line else word
    lines.append(line)
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--write", metavar="ROOT")
    parser.add_argument("--about", default="")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    per_run = [rows_of(folder) for folder in args.folders]
    rows = combine(per_run)
    runs = len(per_run)
    text = table(rows, runs)
    print(text)
    if args.write:
        results = os.path.join(args.write, "bench", "RESULTS.md")
        about = args.about[:1].upper() + args.about[1:]
        block = "%s.\n\n" % wrap(about)
        if runs > 1:
            block += wrap("Each row is the run, of %d, whose figure for the row (the ratio where there is one) "
                          "is the median; the last column gives the lowest and highest of the %d." % (runs, runs))
            block += "\n\n"
        block += text
        replace_between(results, "<!-- bench/run: table -->", "<!-- /bench/run: table -->", block)
        replace_between(os.path.join(args.write, "README.md"), "<!-- bench/run: figures -->",
                        "<!-- /bench/run: figures -->", readme_paragraph(rows, runs, args.about))


if __name__ == "__main__":
    main()
