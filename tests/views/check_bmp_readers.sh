#!/bin/sh
# Opens the BMP files that the views' tests saved with ImageMagick, a
# standard reader, and checks each against the size and pixels that the test
# wrote beside it ("<file>.expect": "width height", then "x y r g b" lines).
# Usage: check_bmp_readers.sh <folder of the test executables>
set -u
folder=$1
found=0
failed=0
for expect in "$folder"/capture_*.bmp.expect; do
  [ -e "$expect" ] || continue
  found=$((found + 1))
  file=${expect%.expect}
  first=1
  while read -r a b c d e; do
    if [ $first = 1 ]; then
      first=0
      size=$(identify -format '%w %h' "$file" 2>&1)
      if [ "$size" != "$a $b" ]; then
        echo "FAILED: $file: size '$size', expected '$a $b'"
        failed=$((failed + 1))
      fi
      continue
    fi
    pixel=$(convert "$file" -crop "1x1+$a+$b" -depth 8 -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info: 2>&1)
    if [ "$pixel" != "$c $d $e" ]; then
      echo "FAILED: $file: pixel $a,$b is '$pixel', expected '$c $d $e'"
      failed=$((failed + 1))
    fi
  done <<EOF_EXPECT
$(tr -d '\r' < "$expect")
EOF_EXPECT
done
echo "$found files checked, $failed differences"
[ "$found" -gt 0 ] && [ "$failed" = 0 ]
