#!/bin/sh
echo "$1" > '/work/wt/s106/browser-ran'
