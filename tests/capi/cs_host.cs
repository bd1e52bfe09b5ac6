// A C# host of the C interface through P/Invoke: no header, the functions and records
// declared as a .NET host writes them. Run by hosts.sh in a work directory holding the demo's
// recordings and the command's export of one channel of each; it does what the C host does
// and writes its turns to turns_host.txt.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

static class Vx {
  const string Lib = "vexal";
  public const int OK = 0, E_READ = 3, E_RANGE = 5;

  [StructLayout(LayoutKind.Sequential)]
  public struct Pulse {
    public uint ticks;
    public byte chan, marker;
    public ushort reserved;
  }

  [StructLayout(LayoutKind.Sequential)]
  public struct Turn {
    public int stage, sensors, blades;
    public long number;
    public double duration, komega;
    public IntPtr channels, bad, marks;
  }

  [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
  public delegate void TurnFn(IntPtr ctx, ref Turn turn);

  [DllImport(Lib)] public static extern IntPtr vx_version();
  [DllImport(Lib)] public static extern IntPtr vx_last_error();
  [DllImport(Lib)] public static extern int vx_open(byte[] path, int append, out IntPtr r);
  [DllImport(Lib)] public static extern void vx_close(IntPtr r);
  [DllImport(Lib)] public static extern int vx_channel_index(IntPtr r, byte[] name);
  [DllImport(Lib)] public static extern UIntPtr vx_channel_units(IntPtr r, int index, byte[] buf, UIntPtr size);
  [DllImport(Lib)] public static extern long vx_channel_length(IntPtr r, int index);
  [DllImport(Lib)]
  public static extern int vx_channel_read(IntPtr r, int index, double[] values, double[] axis, long capacity,
                                           out long count);
  [DllImport(Lib)] public static extern int vx_config_new(out IntPtr c);
  [DllImport(Lib)] public static extern int vx_config_load(byte[] path, out IntPtr c);
  [DllImport(Lib)] public static extern int vx_config_save(IntPtr c, byte[] path);
  [DllImport(Lib)] public static extern void vx_config_free(IntPtr c);
  [DllImport(Lib)] public static extern int vx_config_set(IntPtr c, byte[] field, double value);
  [DllImport(Lib)] public static extern int vx_config_get(IntPtr c, byte[] field, out double value);
  [DllImport(Lib)]
  public static extern int vx_stream_create(IntPtr c, double tick, TurnFn fn, IntPtr ctx, out IntPtr s);
  [DllImport(Lib)] public static extern int vx_stream_feed(IntPtr s, Pulse[] pulses, UIntPtr n);
  [DllImport(Lib)] public static extern void vx_stream_free(IntPtr s);
  [DllImport(Lib)] public static extern long vx_stream_turn_count(IntPtr s, int stage);

  // A UTF-8, zero-terminated argument.
  public static byte[] Z(string s) { return Encoding.UTF8.GetBytes(s + "\0"); }
  public static string LastError() { return Marshal.PtrToStringAnsi(vx_last_error()); }
  public static void Ok(int status) {
    if (status != OK) throw new Exception("status " + status + ": " + LastError());
  }
}

static class Host {
  static void Check(bool cond, string what) {
    if (!cond) throw new Exception("check failed: " + what + " (" + Vx.LastError() + ")");
  }

  static void ChannelMatchesExport(string recording, string csv) {
    IntPtr r;
    Vx.Ok(Vx.vx_open(Vx.Z(recording), 0, out r));
    int i = Vx.vx_channel_index(r, Vx.Z("S1P1B01"));
    Check(i >= 0, "channel found");
    var units = new byte[64];
    Vx.vx_channel_units(r, i, units, (UIntPtr)units.Length);
    string u = Encoding.UTF8.GetString(units, 0, Array.IndexOf(units, (byte)0));
    long n = Vx.vx_channel_length(r, i), count;
    Check(Vx.vx_channel_read(r, i, null, null, 0, out count) == Vx.E_RANGE && count == n, "asking for the length");
    var values = new double[n];
    var axis = new double[n];
    Vx.Ok(Vx.vx_channel_read(r, i, values, axis, n, out count));
    Vx.vx_close(r);
    string[] lines = File.ReadAllLines(csv);
    Check(lines[0].EndsWith("S1P1B01 (" + u + ")"), "heading " + lines[0]);
    Check(lines.Length - 1 == n && n > 100, "as many values as the export");
    for (int k = 0; k < n; ++k) {
      string[] f = lines[k + 1].Split(',');
      Check(double.Parse(f[0], CultureInfo.InvariantCulture) == axis[k], "axis " + k);
      Check((float)double.Parse(f[1], CultureInfo.InvariantCulture) == (float)values[k], "value " + k);
    }
  }

  static IntPtr HostConfig() {
    IntPtr c;
    Vx.Ok(Vx.vx_config_new(out c));
    var fields = new KeyValuePair<string, double>[] {
      new KeyValuePair<string, double>("CountSensors", 3), new KeyValuePair<string, double>("Sensors[0].Chan", 0),
      new KeyValuePair<string, double>("Sensors[0].TypeSensor", 4),
      new KeyValuePair<string, double>("Sensors[1].Chan", 1), new KeyValuePair<string, double>("Sensors[2].Chan", 2),
      new KeyValuePair<string, double>("Stages[0].TypeStage", 0),
      new KeyValuePair<string, double>("Stages[0].CountBlade", 8),
      new KeyValuePair<string, double>("Stages[0].CountPairs", 2),
      new KeyValuePair<string, double>("Stages[0].TachoComb.divisor", 0),
      new KeyValuePair<string, double>("Stages[0].TachoComb.sensNumber", 0),
      new KeyValuePair<string, double>("Stages[0].Pairs[0].Peak", 1),
      new KeyValuePair<string, double>("Stages[0].Pairs[0].Root", 1),
      new KeyValuePair<string, double>("Stages[0].Pairs[1].Peak", 2),
      new KeyValuePair<string, double>("Stages[0].Pairs[1].Root", 2), new KeyValuePair<string, double>("UseGates", 0)};
    foreach (var f in fields) Vx.Ok(Vx.vx_config_set(c, Vx.Z(f.Key), f.Value));
    Check(Vx.vx_config_set(c, Vx.Z("Stages[0].CountBlade"), 256) == Vx.E_RANGE, "256 blades refused");
    Vx.Ok(Vx.vx_config_save(c, Vx.Z("host.lfm")));
    Vx.vx_config_free(c);
    Vx.Ok(Vx.vx_config_load(Vx.Z("host.lfm"), out c));
    double v;
    Vx.Ok(Vx.vx_config_get(c, Vx.Z("Stages[0].Pairs[1].Peak"), out v));
    Check(v == 2, "the pair's tip sensor read back");
    return c;
  }

  // As the C host's pulses: revolutions of a slowly changing length, blades swinging about
  // their places, a stray pulse and a missing one.
  static Vx.Pulse[] MakePulses() {
    const int blades = 8, revs = 40;
    var list = new List<Vx.Pulse>();
    uint at = 1000;
    for (int rev = 0; rev < revs; ++rev) {
      uint len = (uint)(40000 + 300 * rev + (rev % 3) * 17);
      list.Add(new Vx.Pulse { ticks = at, chan = 0 });
      for (int b = 0; b < blades; ++b)
        for (int ch = 1; ch <= 2; ++ch) {
          if (rev == 7 && b == 3 && ch == 2) continue;
          double phase = (b + 0.4 + 0.02 * Math.Sin(0.3 * rev + b + ch)) / blades;
          list.Add(new Vx.Pulse { ticks = at + (uint)(phase * len), chan = (byte)ch });
          if (rev == 12 && b == 5 && ch == 1)
            list.Add(new Vx.Pulse { ticks = list[list.Count - 1].ticks + 50, chan = (byte)ch });
        }
      at += len;
    }
    list.Add(new Vx.Pulse { ticks = at, chan = 0 });
    return list.ToArray();
  }

  static string G17(double v) {
    // printf's %.17g: seventeen significant digits, exponent form as C writes it.
    string s = v.ToString("G17", CultureInfo.InvariantCulture);
    if (!s.Contains("E")) return s;
    string[] p = s.Split('E');
    int e = int.Parse(p[1], CultureInfo.InvariantCulture);
    return p[0] + "e" + (e < 0 ? "-" : "+") + Math.Abs(e).ToString("00", CultureInfo.InvariantCulture);
  }

  static void StreamTurns(IntPtr c) {
    var lines = new List<string>();
    Vx.TurnFn fn = (IntPtr ctx, ref Vx.Turn t) => {
      var sb = new StringBuilder();
      sb.Append(t.stage + " " + t.number + " " + G17(t.duration) + " " + G17(t.komega));
      var ch = new int[t.sensors];
      var bad = new byte[t.sensors];
      var marks = new float[t.sensors * t.blades];
      Marshal.Copy(t.channels, ch, 0, t.sensors);
      Marshal.Copy(t.bad, bad, 0, t.sensors);
      Marshal.Copy(t.marks, marks, 0, marks.Length);
      for (int s = 0; s < t.sensors; ++s) {
        sb.Append(" | " + ch[s] + " " + bad[s]);
        for (int b = 0; b < t.blades; ++b) sb.Append(" " + (long)(marks[s * t.blades + b] * 16777216.0f));
      }
      lines.Add(sb.ToString());
    };
    IntPtr st;
    Vx.Ok(Vx.vx_stream_create(c, 1.0, fn, IntPtr.Zero, out st));
    Vx.Pulse[] pulses = MakePulses();
    using (var w = new BinaryWriter(File.Create("pulses.bin")))
      foreach (var p in pulses) {
        w.Write(p.ticks);
        w.Write(p.chan);
        w.Write(p.marker);
        w.Write(p.reserved);
      }
    int at = 0, block = 1;
    while (at < pulses.Length) {
      int m = Math.Min(block, pulses.Length - at);
      var part = new Vx.Pulse[m];
      Array.Copy(pulses, at, part, 0, m);
      Vx.Ok(Vx.vx_stream_feed(st, part, (UIntPtr)m));
      at += m;
      block = block * 3 % 37 + 1;
    }
    Check(Vx.vx_stream_turn_count(st, 0) == lines.Count && lines.Count >= 40, "every turn handed over");
    Vx.vx_stream_free(st);
    GC.KeepAlive(fn);
    File.WriteAllText("turns_host.txt", string.Join("\n", lines) + "\n");
  }

  static void DamagedIsRefused() {
    byte[] all = File.ReadAllBytes("demo/demo.usm");
    var head = new byte[2000];
    Array.Copy(all, head, head.Length);
    File.WriteAllBytes("damaged.usm", head);
    IntPtr r;
    Check(Vx.vx_open(Vx.Z("damaged.usm"), 0, out r) == Vx.E_READ && r == IntPtr.Zero, "damaged file refused");
    Check(Vx.LastError().Contains("damaged.usm"), "the message names the file");
  }

  static int Main() {
    Check(Marshal.PtrToStringAnsi(Vx.vx_version()).Length > 0, "a version");
    ChannelMatchesExport("demo/demo_tolm", "csv_tolm/S1P1B01.csv");
    ChannelMatchesExport("demo/demo.usm", "csv_usm/S1P1B01.csv");
    IntPtr c = HostConfig();
    StreamTurns(c);
    Vx.vx_config_free(c);
    DamagedIsRefused();
    Console.WriteLine("C# host: all checks passed");
    return 0;
  }
}
