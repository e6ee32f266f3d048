#!/usr/bin/env bash
# Waits until the file queue has written its job, then describes it for the
# print tests: OUT/summary.txt holds "pages N" and one "size P W H" per page,
# OUT/page-P.txt the text of page P, and OUT/done marks the end.
# Usage: read_job.sh QUEUE JOB_FILE OUT [png]
queue=$1 job=$2 out=$3 png=${4:-}
rm -rf "$out" && mkdir -p "$out"
for _ in $(seq 600); do
  if [ -s "$job" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then break; fi
  sleep 0.1
done
if [ ! -s "$job" ]; then echo "pages 0" >"$out/summary.txt"; touch "$out/done"; exit 0; fi
cp "$job" "$out/job.ps"
ps2pdf "$out/job.ps" "$out/job.pdf" 2>"$out/ps2pdf.err"
pages=$(pdfinfo "$out/job.pdf" 2>/dev/null | awk '/^Pages:/{print $2}')
echo "pages ${pages:-0}" >"$out/summary.txt"
# Pages whose content the driver turned (a landscape page after a ResetDC).
awk '/^%%Page: /{n=$2} /^-?90 rotate$/{print n}' "$out/job.ps" >"$out/turned.txt"
for p in $(seq 1 "${pages:-0}"); do
  # The page as it is seen: a landscape page's content is turned (the PDF's own
  # rotation only follows the document's first orientation).
  turned=$(grep -cx "$p" "$out/turned.txt")
  pdfinfo -f "$p" -l "$p" "$out/job.pdf" | awk -v p="$p" -v turned="$turned" '
    /^Page +[0-9]+ size:/{w=$4; h=$6}
    END{if (turned > 0) {t=w; w=h; h=t}; print "size", p, w, h}' >>"$out/summary.txt"
  pdftotext -layout -f "$p" -l "$p" "$out/job.pdf" "$out/page-$p.txt"
done
if [ -n "$png" ]; then gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r50 -sOutputFile="$out/page-%d.ppm" "$out/job.ps"; fi
touch "$out/done"
