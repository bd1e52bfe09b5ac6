#!/usr/bin/env python3
"""Opens the recording `vexal demo` wrote, separates each chosen blade's stress over the run-up
into resonance curve and stall oscillation, and saves the plot as a PNG.

    vexal demo --out vexal-demo
    python3 examples/resonance_curve.py vexal-demo --out resonance.png
"""
import argparse
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import vexal  # noqa: E402


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("demo_dir", nargs="?", default="vexal-demo", help="the directory `vexal demo` wrote")
    ap.add_argument("--out", default="resonance.png", help="PNG file to write")
    ap.add_argument("--pair", default="S2P1", help="stage and pair of the channels (S2P1: the free stage)")
    ap.add_argument("--blades", default="1,18", help="blade numbers to plot, counted from 1")
    ap.add_argument("--band", type=float, default=None,
                    help="speed band of the resonance fit, rpm (default: the demo configuration's dN)")
    args = ap.parse_args()
    band = args.band if args.band is not None else vexal.Config(os.path.join(args.demo_dir, "demo.lfm")).dN

    with vexal.open(os.path.join(args.demo_dir, "demo_tolm")) as rec:
        rpm = rec[args.pair + "rpm"].values()
        fig, ax = plt.subplots(figsize=(9, 5), dpi=100)
        for b in (int(x) for x in args.blades.split(",")):
            ch = rec[f"{args.pair}B{b:02d}s"]
            stress = ch.values()
            curve, stall, _ = vexal.find_zone_vibrations(stress, rpm, band)
            top = int(np.argmax(curve))
            _, width, damping = vexal.resonance_width(curve, rpm)
            print(f"blade {b}: resonance {curve[top]:.1f} {ch.units} at {rpm[top]:.0f} rpm, half-power width "
                  f"{width:.1f} rpm, damping {damping:.4f}, stall RMS {np.sqrt(np.mean(np.square(stall, dtype=np.float64))):.2f} {ch.units}")
            line, = ax.plot(rpm, stress, lw=0.4, alpha=0.45)
            ax.plot(rpm, curve, lw=2.2, color=line.get_color(),
                    label=f"blade {b}: {curve[top]:.0f} {ch.units} at {rpm[top]:.0f} rpm")
            ax.annotate(f"{rpm[top]:.0f} rpm", (rpm[top], curve[top]), textcoords="offset points",
                        xytext=(8, -4), color=line.get_color())
        ax.set_xlabel(f"shaft speed, {rec[args.pair + 'rpm'].units}")
        ax.set_ylabel(f"stress, {ch.units}")
        ax.set_title(f"Resonance curves of {args.pair} over the run-up ({rec.product}, {rec.test})")
        ax.grid(alpha=0.3)
        ax.margins(y=0.12)
        ax.legend()
        fig.tight_layout()
        fig.savefig(args.out)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
